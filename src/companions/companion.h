#pragma once

#include "common/install_folder.h"
#include "core/companion_record.h"
#include "core/platform.h"
#include "core/settings.h"
#include "net/transfer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// The website's page of a companion, by id; other ids: the website's root.
std::string CompanionHomePage(std::string_view website, std::string_view id);

// Where companions are installed: the user's own programs folder,
// $XDG_DATA_HOME/vantor/programs/ (GBK, ending with '/').
NativePath ProgramFilesFolder();

// The setup service's query for a companion; the id and name are
// percent-encoded (GBK bytes).
std::string CompanionManifestUrl(std::string_view setupService, std::string_view id, std::string_view name);

// What the setup service says of a companion's package.
struct CompanionManifest {
    std::string digest;
    NativePath localPath; // LOCAL_PATH or PROGRESS_PATH replaced by its folder
    NativePath folder; // that folder
    std::string entry; // the package's name below it ('/' between folders)
    std::string url;
    std::string sha256; // a signed reply's "sha256:HEX", or empty
    std::int64_t length = -1; // a signed reply's "length:N", or -1
};
// Reads a setup service reply: none when it lacks "END_DIDIZO_INFO", when
// its [FILE] line lacks a field, or when the local path does not stay
// inside the program folder or the programs folder.
[[nodiscard]] std::optional<CompanionManifest> ReadCompanionManifest(
    const std::string& reply, const NativePath& programFolder, const NativePath& programsFolder);

// The registry key of a companion: software\orvane\ + id.
std::string CompanionKeyPath(std::string_view id);

// The questions asked before a companion becomes the default web browser or
// starts at every login (GBK).
std::string DefaultBrowserQuestion(const Companion& companion);
std::string StartAtLoginQuestion(const Companion& companion);

// The desktop's launchers, then "ver" and "path" in the registry.
void RegisterShortcuts(IPlatform& platform, const NativePath& installFolder, const NativePath& program,
    const NativePath& uninstaller, const Companion& companion);
// The web-page classes' verbs in the registry, and the browser as the
// desktop's handler of web addresses and pages.
void RegisterBrowserVerbs(IPlatform& platform, const NativePath& browser, const Companion& companion);
// The Run key's "boxrun09", and the tray program started at logon.
void RegisterRunAtLogon(IPlatform& platform, const NativePath& tray);
// The treasure box's timer: its flag file written, then started.
void StartTreasureBoxTimer(IPlatform& platform, const NativePath& folder);

// What became of a companion asked for, by the installer's own numbers.
enum class CompanionResult : int {
    // Found and started; after unpacking also: the installation ended with
    // a message (its program could not be set up).
    Done = 0,
    // Not installed (FindInstalledCompanion), or not obtained (InstallCompanion).
    NotObtained = 1,
};

// Starts a companion, installing it from the setup service first when it
// is missing. Every failure ends in a message to the user.
class CompanionInstaller {
public:
    struct Services {
        IPlatform& platform;
        IPrompter& prompter;
        ITransferRunner& transfers;
        // Opens an address as a page of the main window.
        std::function<void(const std::string& address)> openPage;
    };

    // `programsFolder`: where companions are installed (ProgramFilesFolder()).
    CompanionInstaller(Settings settings, InstallFolder programFolder, NativePath programsFolder, Services services);

    void RunCompanion(const Companion& companion);
    // Done when the installed companion was found and started (a start the
    // desktop refuses is logged), else NotObtained.
    [[nodiscard]] CompanionResult FindInstalledCompanion(const std::string& id, const std::string& program);
    // Done when installed and started (or ended with a message after
    // unpacking), NotObtained when the companion was not obtained.
    [[nodiscard]] CompanionResult InstallCompanion(const Companion& companion);

private:
    // Tells the user to fetch the companion from the website: NotObtained.
    [[nodiscard]] CompanionResult sendToWebsite(const Companion& companion);

    Settings m_settings;
    InstallFolder m_programFolder;
    NativePath m_programsFolder;
    Services m_services;
};

} // namespace vantor
