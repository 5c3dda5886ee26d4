#include "common/install_folder.h"

#include "common/program_folder.h"

namespace vantor {

InstallFolder::InstallFolder(std::string root) : m_root(std::move(root))
{
    if (m_root.empty())
        m_root = "./";
    else if (m_root.back() != '/' && m_root.back() != '\\')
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
