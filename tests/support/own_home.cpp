// Every test program runs with a home and XDG folders of its own: a fresh
// folder made before main() and removed at exit, so no test reads or writes
// the configuration, data, cache or Trash of the user who runs it. Linked into
// every test executable (see vantor_test_support).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

extern "C" {
// Named by the linker so this file is taken from the support archive.
int vantor_test_own_home = 0;
}

namespace {

class OwnHome {
public:
    OwnHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vantor-home-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("vantor tests: cannot make a home of their own");
            std::_Exit(70);
        }
        m_folder = pattern;
        m_owner = ::getpid();
        const std::pair<const char*, const char*> folders[] = {{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"},
            {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}};
        for (const auto& [name, below] : folders) {
            const std::string path = m_folder + below;
            std::filesystem::create_directories(path);
            ::setenv(name, path.c_str(), 1);
        }
        ::setenv("VANTOR_TEST_HOME", m_folder.c_str(), 1);
    }
    ~OwnHome()
    {
        // Only by the process that made it (a forked child exits through here too).
        if (::getpid() != m_owner)
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

private:
    std::string m_folder;
    pid_t m_owner = 0;
};

const OwnHome ownHome;

} // namespace
