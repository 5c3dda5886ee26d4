#include "common/program_folder.h"

#include "common/file_io.h"

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

std::string GetProgramFolder()
{
    char buffer[PATH_MAX + 1];
    const ssize_t len = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (len <= 0)
        return "./";
    std::string path(buffer, static_cast<std::size_t>(len));
    path.erase(path.rfind('/') + 1);
    return FromNativePath(path);
}

std::string EnterProgramFolder()
{
    const std::string folder = GetProgramFolder();
    [[maybe_unused]] const int rc = ::chdir(ToNativePath(folder).c_str());
    return folder;
}

int CreateFolderPath(const std::string& path)
{
    std::string native = ToNativePath(path);
    std::string collapsed;
    collapsed.reserve(native.size());
    for (char c : native)
        if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/'))
            collapsed.push_back(c);
    if (collapsed.empty() || collapsed.front() != '/')
        return 1;
    for (std::size_t i = 1; i < collapsed.size(); ++i)
        if (collapsed[i] == '/')
            ::mkdir(collapsed.substr(0, i + 1).c_str(), 0777);
    return 0;
}

std::string ExecutableName(const std::string& baseName) { return baseName; }

} // namespace vantor
