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

    // The installation's files, each named here alone.
    std::string MainHtm() const { return Data() + "main.htm"; } // the manifest and main settings
    std::string GameList() const { return Data() + "gamelist.dat"; } // the catalogue
    std::string Categories() const { return Data() + "category.ini"; } // the plans' categories
    std::string Placement() const { return Data() + "gconfig.dat"; } // the main window's placement
    std::string BatchSettings() const { return Data() + "batpath.ini"; }
    std::string FindSettings() const { return Data() + "filefind.ini"; }
    std::string RecentlyPlayed() const { return Data() + "lstplay.ini"; }
    std::string Favourites() const { return Data() + "myfavo.ini"; }
    // The copy of the release trust record kept beside the installation.
    static constexpr const char* kTrustRecord = "data/release_trust.txt";
    std::string TrustRecord() const { return m_root + kTrustRecord; }
    std::string PlanFolder() const { return Data() + "task/"; }
    std::string PlanReport() const { return Data() + "report.html"; }
    // A path relative to the installation (either separator); an absolute
    // path is returned as it is.
    std::string File(std::string_view relative) const;

private:
    std::string m_root;
};

} // namespace vantor
