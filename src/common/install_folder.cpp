#include "common/install_folder.h"

#include "common/program_folder.h"

#include <stdexcept>

namespace vantor {

InstallFolder::InstallFolder(std::string root) : m_root(std::move(root))
{
    // Every path of an installation is absolute: nothing depends on the
    // current folder.
    if (m_root.empty() || (m_root.front() != '/' && m_root.front() != '\\'))
        throw std::invalid_argument("an installation folder is an absolute path");
    if (m_root.back() != '/' && m_root.back() != '\\')
        m_root += '/';
}

InstallFolder InstallFolder::OfRunningProgram() { return InstallFolder(GetProgramFolder()); }

std::string InstallFolder::File(std::string_view relative) const
{
    if (!relative.empty() && relative.front() == '/')
        return std::string(relative);
    return m_root + std::string(relative);
}

} // namespace vantor
