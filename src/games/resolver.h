#pragma once

#include "common/install_folder.h"
#include "core/platform.h"
#include "core/settings.h"
#include "games/centre_logic.h"
#include "net/transfer.h"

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

// Finds a catalogue game's file on its portal, downloads it into data/game/
// and remembers it in the game's data file; clears that data; downloads and
// starts program games.
class GameResolver {
public:
    GameResolver(PortalSettings portals, InstallFolder folder, ITransferRunner& transfers, IPrompter& prompter,
        IPlatform& platform);

    // The game's data record when the game is resolved (already or now) and
    // its file is there; nothing after a reported failure.
    [[nodiscard]] std::optional<GameDataFile> ResolveGame(const std::string& name, const std::string& pageUrl);
    // The game file's address scraped from a portal page; `readme` gets the
    // game's instructions on portal A, else "NONE".
    std::string ExtractFlashUrl(const std::string& text, const std::string& pageUrl, std::string& readme) const;
    // The page address after the portals' rewrites, as it is fetched.
    std::string RewritePageUrl(const std::string& pageUrl) const;
    // Deletes a game's file and data file; returns the notice to show (GBK).
    std::string ClearGameData(const std::string& pageUrl) const;
    // What became of a program game, by the resolver's own numbers.
    enum class ProgramStart : int { Started = 0, Failed = 1 };
    // Started when the program was started; Failed after a reported failure
    // (to the user when it could not be had, in the log when the desktop
    // would not start it).
    [[nodiscard]] ProgramStart RunProgramGame(
        const std::string& title, const std::string& id, const std::string& archiveUrl, const std::string& md5);

    std::string GameDataPath(const std::string& pageUrl) const;
    std::string GameFilePath(const std::string& flashUrl) const;
    std::string ProgramGamePath(const std::string& id) const;

private:
    PortalSettings m_portals;
    InstallFolder m_folder;
    ITransferRunner& m_transfers;
    IPrompter& m_prompter;
    IPlatform& m_platform;
};

// Where a marker occurs in a text at a position greater than 0.
bool OccursPastStart(const std::string& text, const std::string& marker);

} // namespace vantor
