#pragma once

#include "common/background_job.h"
#include "common/download_news.h"
#include "common/install_folder.h"
#include "common/transfer_limits.h"
#include "core/platform.h"
#include "core/settings.h"
#include "games/centre_logic.h"

#include <functional>
#include <optional>
#include <string>

namespace vantor {

// The four game portals the resolver knows (their domain markers and the
// file servers of portals A and D), and the limits of its transfers.
struct PortalSettings {
    std::string markerA, markerB, markerC, markerD;
    std::string fileServerA, fileServerD;
    TransferLimits limits {};

    static PortalSettings From(const Settings& settings);
};

// What a game's resolution came to.
enum class GameResolved {
    Known, // resolved before, and its file is there
    Downloaded, // resolved now: its file downloaded, its data file still to be written
    FileGone, // resolved before, but its file has been deleted since
    NoGameFile, // no game file's address: the page named none, could not be read, or is no portal's
    DownloadFailed, // the game file did not arrive whole
    Stopped, // the user stopped a transfer
};

// A game's resolution as the window that asked for it gets it: what
// happened, the record and the paths of a game that can be played, and the
// text the user is told of one that cannot.
struct GameResolution {
    GameResolved what = GameResolved::Stopped;
    // Known, Downloaded: the game's record (a downloaded game's is unplaced:
    // its play window writes the data file once, with the placement).
    GameDataFile game {};
    NativePath dataPath {}; // the game's data file
    NativePath gameFile {}; // Known, Downloaded: the game's file
    std::string message {}; // GBK; empty when the game can be played

    bool Playable() const { return message.empty(); }
    // What a stop by the user comes to.
    static GameResolution StoppedByUser();
};

// What a program game's preparation came to.
enum class ProgramGameState {
    Current, // its program is there with the expected digest: no download
    Installed, // downloaded and installed now
    NotInstalled, // the download installed nothing (an older program there still starts)
    Stopped, // the user stopped the download (the same)
};

struct ProgramGameOutcome {
    ProgramGameState state = ProgramGameState::Stopped;
    NativePath program {}; // the program's path
    std::string message {}; // GBK: why no program is there to start; empty when one is

    bool Startable() const { return message.empty(); }
};

// Work of the resolver as the window that asked runs it: the outcome at
// once when nothing is to be fetched, else a job whose news is its
// transfers' progress (each with its caption) and the caption its window
// opens with, and what a stop by the user comes to (the window then does not
// wait for the job, which ends on its own).
template <typename Outcome> struct ResolverTask {
    using Job = BackgroundJob<DownloadNews, Outcome>;
    std::optional<Outcome> now {};
    std::string caption {}; // GBK
    typename Job::Work work {};
    std::function<Outcome()> stopped {};
};

// Finds a catalogue game's file on its portal, downloads it into data/game/
// and gives the game's record; clears a game's data; downloads and starts
// program games. It shows nothing: the window that asked shows the texts.
class GameResolver {
public:
    GameResolver(PortalSettings portals, InstallFolder folder, IPlatform& platform);

    // A game's resolution: at once for a game resolved before, else the job
    // that fetches its page and its file.
    [[nodiscard]] ResolverTask<GameResolution> ResolveGame(const std::string& name, const std::string& pageUrl) const;
    // The game file's address scraped from a portal page; `readme` gets the
    // game's instructions on portal A, else "NONE".
    std::string ExtractFlashUrl(const std::string& text, const std::string& pageUrl, std::string& readme) const;
    // The page address after the portals' rewrites, as it is fetched.
    std::string RewritePageUrl(const std::string& pageUrl) const;
    // Deletes a game's file and data file; returns the notice to show (GBK).
    std::string ClearGameData(const std::string& pageUrl) const;
    // A program game's file: at once when the one there has the expected
    // digest, else the job that downloads and installs it; at once not
    // installed when the id is no plain name.
    [[nodiscard]] ResolverTask<ProgramGameOutcome> PrepareProgramGame(
        const std::string& title, const std::string& id, const std::string& archiveUrl, const std::string& md5) const;
    // Starts a prepared program game that is there; false when none is, or
    // when the desktop does not start it (which is logged).
    [[nodiscard]] bool StartProgramGame(const ProgramGameOutcome& prepared);

    NativePath GameDataPath(const std::string& pageUrl) const;
    NativePath GameFilePath(const std::string& flashUrl) const;
    NativePath ProgramGamePath(const std::string& id) const;

private:
    PortalSettings m_portals;
    InstallFolder m_folder;
    IPlatform& m_platform;
};

// Where a marker occurs in a text at a position greater than 0.
bool OccursPastStart(const std::string& text, const std::string& marker);

} // namespace vantor
