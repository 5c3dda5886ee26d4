#include "common/xdg_folders.h"

#include "common/file_io.h"

#include <cstdlib>

namespace vantor {

namespace {

std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string folderFromEnvironment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // An unset, empty or relative value is ignored.
    return withSeparator(value != nullptr && value[0] == '/' ? std::string(value) : fallback);
}

} // namespace

XdgFolders XdgFolders::FromEnvironment()
{
    XdgFolders f;
    f.home = folderFromEnvironment("HOME", "/");
    f.dataHome = folderFromEnvironment("XDG_DATA_HOME", f.home + ".local/share/");
    f.configHome = folderFromEnvironment("XDG_CONFIG_HOME", f.home + ".config/");
    f.cacheHome = folderFromEnvironment("XDG_CACHE_HOME", f.home + ".cache/");
    return f;
}

std::string XdgFolders::Desktop() const
{
    std::string dirs;
    if (ReadFileBytes(FromNativePath(configHome + "user-dirs.dirs"), dirs)) {
        std::size_t at = 0;
        while (at < dirs.size()) {
            std::size_t end = dirs.find('\n', at);
            if (end == std::string::npos)
                end = dirs.size();
            std::string line = dirs.substr(at, end - at);
            at = end + 1;
            constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
            if (!line.starts_with(kKey) || line.back() != '"')
                continue;
            std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
            if (value.starts_with("$HOME/"))
                return withSeparator(home + value.substr(6));
            if (value.starts_with("/"))
                return withSeparator(value);
        }
    }
    return home + "Desktop/";
}

} // namespace vantor
