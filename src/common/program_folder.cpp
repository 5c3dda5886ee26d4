/*
 * Finds the folder of the running program and creates the folders along a path, on native paths
 * where only '/' separates.
 */
#include "common/program_folder.h"

#include "common/file_io.h"
#include "common/file_system.h"

namespace vantor {

std::string GetProgramFolder()
{
    std::string path = fs::RunningProgramPath();
    if (path.empty())
        return {};
    // Keeps the last '/': /opt/app/run becomes /opt/app/. Without any '/', npos + 1 wraps to 0 and
    // the path becomes empty.
    path.erase(path.rfind('/') + 1);
    return FromNativePath(path);
}

bool ProgramFolderIsNameable()
{
    std::string path = fs::RunningProgramPath();
    if (path.empty())
        return false;
    path.erase(path.rfind('/') + 1);
    return ProgramPathOf(path).has_value();
}

int CreateFolderPath(const std::string& path) { return CreateNativeFolderPath(ToNativePath(path)); }

int CreateNativeFolderPath(const std::string& native)
{
    std::string collapsed;
    collapsed.reserve(native.size());
    for (char c : native)
        if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/'))
            collapsed.push_back(c);
    if (collapsed.empty() || collapsed.front() != '/')
        return 1;
    // Starts after the root and goes parents first: /a/b/c creates /a/ and then /a/b/.
    for (std::size_t i = 1; i < collapsed.size(); ++i)
        if (collapsed[i] == '/')
            fs::MakeFolder(collapsed.substr(0, i + 1), 0777);
    return 0;
}

std::string ExecutableName(const std::string& baseName) { return baseName; }

} // namespace vantor
