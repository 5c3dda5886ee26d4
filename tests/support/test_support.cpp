/*
 * Support for tests that change something shared, such as the current folder, an environment
 * variable or a file's owner, and need it put back. Most helpers are scope objects: the
 * constructor saves or makes a state and the destructor undoes it, with file system errors dropped
 * there because a destructor must not throw. A temporary folder, watch or written file that cannot
 * be made throws std::runtime_error instead. The readers do not throw on a missing file: they give
 * empty text or false.
 */
#include "support/test_support.h"

#include "common/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor::test {

namespace {

// lchown changes a symbolic link itself, and the walk does not enter linked folders, so what a
// link points to outside the tree keeps its owner. The walk ends at the first error.
void giveTree(const std::string& folder, uid_t user, gid_t group)
{
    std::error_code error;
    (void)::lchown(folder.c_str(), user, group);
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        (void)::lchown(it->path().c_str(), user, group);
}

} // namespace

bool AsUnprivilegedUser(const std::string& folder, const std::function<bool()>& body)
{
    if (::geteuid() != 0)
        return body();
    constexpr uid_t kNobody = 65534;
    // Text still buffered at the fork would exist in both processes and be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        giveTree(folder, kNobody, kNobody);
        // The groups go first: once setuid has given up root, setgroups and setgid would be
        // refused. Exit code 2 reaches the caller as false, like a failed body.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0)
            ::_exit(2);
        const bool ok = body();
        // _exit flushes no stdio buffers, so the body's messages would be lost without this.
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    giveTree(folder, ::getuid(), ::getgid());
    // A body that crashes ends its child by a signal, which WIFEXITED rejects, so it counts as
    // false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantor-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so from here on pattern holds the real folder.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder)
    : m_previous(std::filesystem::current_path().string())
{
    std::filesystem::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}

ScopedSyncHook::ScopedSyncHook(std::function<bool(int)> hook) { fs::Folder::SetSyncFileSystemHook(std::move(hook)); }

ScopedSyncHook::~ScopedSyncHook() { fs::Folder::SetSyncFileSystemHook({}); }

OpenWatch::OpenWatch(const std::string& nativePath) : m_handle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_handle < 0 || ::inotify_add_watch(m_handle, nativePath.c_str(), IN_OPEN | IN_CLOSE) < 0)
        throw std::runtime_error("cannot watch " + nativePath);
}

OpenWatch::~OpenWatch() { ::close(m_handle); }

// Reading takes the events out of the queue, so the total is kept in m_opens across calls. The
// handle does not block: the loop ends when the queue is empty.
int OpenWatch::Opens()
{
    alignas(inotify_event) char events[4096];
    ssize_t n = 0;
    while ((n = ::read(m_handle, events, sizeof events)) > 0)
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->mask & IN_OPEN)
                ++m_opens;
            // Events vary in size: len bytes of name follow the fixed part, and both must be
            // skipped to reach the next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    return m_opens;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name)
{
    // The old value is copied because setenv may invalidate getenv's pointer. m_had tells a
    // variable set to empty text from one not set at all.
    if (const char* old = std::getenv(name)) {
        m_had = true;
        m_old = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

std::string MadeFolder(const std::string& nativePath)
{
    std::filesystem::create_directories(nativePath);
    return nativePath;
}

void WriteFile(const std::string& nativePath, std::string_view bytes)
{
    std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + nativePath);
}

int ThreadsNamed(const std::string& name)
{
    int count = 0;
    // The kernel ends comm with a newline and keeps at most 15 characters of a thread's name, so a
    // longer name matches nothing here.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        if (ReadFile(task.path().string() + "/comm") == name + "\n")
            ++count;
    return count;
}

std::string ReadFile(const std::string& nativePath)
{
    std::ifstream in(nativePath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsDirectory(const std::string& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& nativePath) { return ::access(nativePath.c_str(), F_OK) == 0; }

std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

} // namespace vantor::test
