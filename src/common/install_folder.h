#pragma once

#include <string>
#include <string_view>

namespace vantor {

// The installation folder, from which every file of an installation is named.
// Built once at start from the program folder and passed down, so no logic
// depends on the current folder. Paths are GBK, ending with a separator.
class InstallFolder {
public:
    // `root` is absolute (else std::invalid_argument).
    explicit InstallFolder(std::string root);
    // The folder of the running program (whose path the program has checked
    // it can read and name: ProgramFolderIsNameable).
    static InstallFolder OfRunningProgram();

    const std::string& Root() const { return m_root; }
    std::string Data() const { return m_root + "data/"; }
    std::string GameData() const { return m_root + "data/game/"; }
    // A path relative to the installation (either separator); an absolute
    // path is returned as it is.
    std::string File(std::string_view relative) const;

private:
    std::string m_root;
};

} // namespace vantor
