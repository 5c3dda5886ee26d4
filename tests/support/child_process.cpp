/*
 * Starts a program with posix_spawn and follows it by its pid until it has been reaped. The
 * constructor builds the argument and environment arrays, Wait polls for the end, and the
 * destructor kills and reaps a child that Wait has not collected. Once reaped, a pid may pass to
 * another process, so Wait, Signal and the destructor test m_reaped before using it.
 */
#include "support/child_process.h"

#include <csignal>
#include <cstring>
#include <ctime>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantor::test {

ChildProcess::ChildProcess(
    const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, const std::string& workingFolder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        // With PATH=/x in extraEnv an inherited PATH=/bin is left out, so the child does not get
        // both.
        for (const auto& extra : extraEnv)
            overridden = overridden || extra.substr(0, extra.find('=')) == name;
        if (!overridden)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // These pointers lead into the strings of env, which must not change from here to the spawn.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // args[0] is taken as a path; posix_spawn does not search PATH.
    if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_pid <= 0 || m_reaped)
        return std::nullopt;
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child still runs, which keeps WaitFor polling.
    const bool ended = WaitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeout);
    if (!ended)
        return std::nullopt;
    m_reaped = true;
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

void ChildProcess::Signal(int sig)
{
    if (m_pid > 0 && !m_reaped)
        ::kill(m_pid, sig);
}

} // namespace vantor::test
