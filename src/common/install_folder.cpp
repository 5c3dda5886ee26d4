/*
 * Turns the program's relative names into absolute paths by joining bytes onto one root, which the
 * constructor checks and ends with '/'.
 */
#include "common/install_folder.h"

#include "common/program_folder.h"

#include <stdexcept>

namespace vantor {

InstallFolder::InstallFolder(NativePath root) : m_root(std::move(root))
{
    // Every path of an installation is absolute: nothing depends on the
    // current folder.
    if (m_root.empty() || m_root.Bytes().front() != '/')
        throw std::invalid_argument("an installation folder is an absolute path");
    // File joins by plain concatenation: without the slash, "/opt/app" and "data/x" would give
    // "/opt/appdata/x".
    if (m_root.Bytes().back() != '/')
        m_root = NativePath(m_root.Bytes() + '/');
}

InstallFolder InstallFolder::OfRunningProgram() { return InstallFolder(GetProgramFolder()); }

NativePath InstallFolder::File(std::string_view relative) const
{
    const NativePath entry = NativePath::FromProgramText(relative);
    // front() is undefined on an empty string, hence the first test; an empty name yields the
    // root.
    if (!entry.empty() && entry.Bytes().front() == '/')
        return entry;
    return NativePath(m_root.Bytes() + entry.Bytes());
}

NativePath InstallFolder::DataFile(std::string_view relative) const
{
    return NativePath(Data().Bytes() + NativePath::FromProgramText(relative).Bytes());
}

} // namespace vantor
