#pragma once
// What the side-by-side benchmarks share: timing by the best of alternating
// rounds, and the loopback file server in a process of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

constexpr int kRounds = 5;

inline double timeOnce(const std::function<bool()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
        std::fprintf(stderr, "a round failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounds alternate between the two sides, so both meet the same machine state;
// the best round of each side counts.
inline std::pair<double, double> bestSeconds(const std::function<bool()>& ours, const std::function<bool()>& theirs)
{
    double bestOurs = 1e300;
    double bestTheirs = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        bestTheirs = std::min(bestTheirs, timeOnce(theirs));
        bestOurs = std::min(bestOurs, timeOnce(ours));
    }
    return {bestOurs, bestTheirs};
}

// The file server runs in a process of its own, as the real programs meet a
// separate server: a server thread inside the benchmark would share its cores
// and memory traffic with the client being measured.
class ServerProcess {
public:
    ServerProcess(const std::string& program, const std::vector<std::string>& args)
    {
        int toServer[2];
        int fromServer[2];
        if (::pipe(toServer) != 0 || ::pipe(fromServer) != 0)
            std::exit(1);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(toServer[0], 0);
            ::dup2(fromServer[1], 1);
            ::close(toServer[1]);
            ::close(fromServer[0]);
            std::vector<char*> argv {const_cast<char*>(program.c_str())};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(toServer[0]);
        ::close(fromServer[1]);
        m_stdin = toServer[1];
        char line[32] = {};
        std::size_t have = 0;
        while (have + 1 < sizeof line && ::read(fromServer[0], line + have, 1) == 1 && line[have] != '\n')
            ++have;
        ::close(fromServer[0]);
        m_port = std::atoi(line);
        if (m_port <= 0) {
            std::fprintf(stderr, "the file server did not start: %s\n", program.c_str());
            std::exit(1);
        }
    }
    ~ServerProcess()
    {
        ::close(m_stdin); // the server ends when its input closes
        ::waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

// bench/file_server, built beside the running benchmark.
inline std::string serverProgram()
{
    return (std::filesystem::canonical("/proc/self/exe").parent_path() / "file_server").string();
}

} // namespace bench
