/*
 * Derives the program's folder from the running program's path, tests whether program text can
 * name it, and creates the folders of an absolute path one level at a time.
 */
#include "common/program_folder.h"

#include "common/file_io.h"
#include "common/file_system.h"

namespace vantor {

NativePath GetProgramFolder()
{
    std::string path = fs::RunningProgramPath().Bytes();
    if (path.empty())
        return {};
    // Keeps the last slash; with none, npos + 1 wraps to 0 and the path is emptied.
    path.erase(path.rfind('/') + 1);
    return NativePath(std::move(path));
}

bool ProgramFolderIsNameable()
{
    const NativePath folder = GetProgramFolder();
    return !folder.empty() && folder.ProgramText().has_value();
}

int CreateFolderPath(const NativePath& path)
{
    const std::string& native = path.Bytes();
    std::string collapsed;
    collapsed.reserve(native.size());
    for (char c : native)
        if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/'))
            collapsed.push_back(c);
    if (collapsed.empty() || collapsed.front() != '/')
        return 1;
    // Starts at 1 to skip the root: /a//b/c makes /a/ and /a/b/, not c.
    for (std::size_t i = 1; i < collapsed.size(); ++i)
        if (collapsed[i] == '/')
            (void)fs::MakeFolder(NativePath(collapsed.substr(0, i + 1)), 0777); // one there already is fine
    return 0;
}

std::string ExecutableName(const std::string& baseName) { return baseName; }

} // namespace vantor
