#pragma once

#include "common/native_path.h"

#include <string_view>

namespace vantor {

// The installation folder, from which every file of an installation is named.
// Built once at start from the program folder and passed down, so no logic
// depends on the current folder. Its paths are the file system's bytes; the
// root ends with a '/'.
class InstallFolder {
public:
    // `root` is absolute (else std::invalid_argument).
    explicit InstallFolder(NativePath root);
    // The folder of the running program (whose path the program has checked
    // it can read and name: ProgramFolderIsNameable).
    static InstallFolder OfRunningProgram();

    const NativePath& Root() const { return m_root; }
    NativePath Data() const { return m_root / "data/"; }
    NativePath GameData() const { return m_root / "data/game/"; }

    // The installation's files, each named here alone.
    NativePath MainHtm() const { return Data() / "main.htm"; } // the manifest and main settings
    NativePath GameList() const { return Data() / "gamelist.dat"; } // the catalogue
    NativePath Categories() const { return Data() / "category.ini"; } // the plans' categories
    NativePath Placement() const { return Data() / "gconfig.dat"; } // the main window's placement
    NativePath BatchSettings() const { return Data() / "batpath.ini"; }
    NativePath FindSettings() const { return Data() / "filefind.ini"; }
    NativePath RecentlyPlayed() const { return Data() / "lstplay.ini"; }
    NativePath Favourites() const { return Data() / "myfavo.ini"; }
    // The copy of the release trust record kept beside the installation.
    static constexpr const char* kTrustRecord = "data/release_trust.txt";
    NativePath TrustRecord() const { return m_root / kTrustRecord; }
    NativePath PlanFolder() const { return Data() / "task/"; }
    NativePath PlanReport() const { return Data() / "report.html"; }
    // An entry named by the program's text relative to the installation
    // (either separator; see NativePath::FromProgramText); an absolute
    // text is taken as it is.
    NativePath File(std::string_view relative) const;
    // The same relative to data/ (a program game's folder, named by the
    // catalogue's text).
    NativePath DataFile(std::string_view relative) const;

private:
    NativePath m_root;
};

} // namespace vantor
