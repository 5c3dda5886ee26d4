#pragma once

#include "common/install_folder.h"
#include "common/transfer_limits.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

// One setting of the installation's settings file: its marker, its built-in
// default and what it means. Every key is declared once, below.
struct SettingKey {
    std::string_view marker;
    std::string_view defaultValue;
    std::string_view meaning;
};

namespace settings {
// clang-format off
inline constexpr SettingKey UpdateServer {"[UPDATE_SERVER]", "http://update.vantor.example", "update server: scheme, host and optional port, no trailing slash"};
inline constexpr SettingKey Website {"[WEBSITE]", "http://www.vantor.example", "the maker's website"};
inline constexpr SettingKey GameSite {"[GAME_SITE]", "http://game.vantor.example", "the maker's game website"};
inline constexpr SettingKey DirectorySite {"[DIRECTORY_SITE]", "http://dir.vantor.example", "the maker's web directory site"};
inline constexpr SettingKey ShoppingSite {"[SHOPPING_SITE]", "http://shop.vantor.example", "the shopping site"};
inline constexpr SettingKey PictureSite {"[PICTURE_SITE]", "http://pic.vantor.example", "the picture site"};
inline constexpr SettingKey SetupService {"[SETUP_SERVICE]", "http://setup.vantor.example", "the setup service of the companion programs"};
inline constexpr SettingKey PlayPageHost {"[PLAY_PAGE_HOST]", "http://play.vantor.example", "host of the default play page"};
inline constexpr SettingKey CleanerPageHost {"[CLEANER_PAGE_HOST]", "http://clean.vantor.example", "host of the default cleaner page"};
inline constexpr SettingKey PortalAMarker {"[PORTAL_A_MARKER]", "porta.example", "domain marker of game portal A"};
inline constexpr SettingKey PortalBMarker {"[PORTAL_B_MARKER]", "portb.example", "domain marker of game portal B"};
inline constexpr SettingKey PortalCMarker {"[PORTAL_C_MARKER]", "portc.example/", "domain marker of game portal C (ends with /)"};
inline constexpr SettingKey PortalDMarker {"[PORTAL_D_MARKER]", "portd.example/", "domain marker of game portal D (ends with /)"};
inline constexpr SettingKey PortalAFileServer {"[PORTAL_A_FILE_SERVER]", "http://files.porta.example", "file-server prefix of portal A, no trailing slash"};
inline constexpr SettingKey PortalDFileServer {"[PORTAL_D_FILE_SERVER]", "http://files.portd.example", "file-server prefix of portal D, no trailing slash"};
inline constexpr SettingKey CatalogueKey {"[CATALOGUE_KEY]", "k3v9q2m7x1p8w4z6", "XOR key of data/gamelist.dat (16 lowercase letters and digits)"};
inline constexpr SettingKey ExtraListKey {"[EXTRA_LIST_KEY]", "r5t8y2u6i1o9p3a7s4d0f", "XOR key of the extra game lists named with _p (21 lowercase letters and digits)"};
inline constexpr SettingKey ConnectTimeout {"[CONNECT_TIMEOUT]", "30", "seconds a transfer waits for its server to connect"};
inline constexpr SettingKey StallTimeout {"[STALL_TIMEOUT]", "60", "seconds without a byte after which a transfer fails (file downloads: at most 200)"};
inline constexpr SettingKey TextSizeLimit {"[TEXT_SIZE_LIMIT]", "8388608", "bytes a text transfer (manifest, page) may take at most"};
inline constexpr SettingKey FileSizeLimit {"[FILE_SIZE_LIMIT]", "4294967296", "bytes a file download may take at most"};
inline constexpr SettingKey MinTransferRate {"[MIN_TRANSFER_RATE]", "1024", "bytes a second a transfer must at least move: slower for the stall time, it fails; it may last its connect and stall times plus one second for each this many bytes it brings"};
inline constexpr SettingKey UpdateTimeLimit {"[UPDATE_TIME_LIMIT]", "1800", "seconds the launcher's whole update run may take: then it stops fetching and starts the main program with what it has"};
inline constexpr SettingKey UpdatePublicKey {"[UPDATE_PUBLIC_KEY]", "", "the publisher's Ed25519 public key (base64): when set, only releases it signed are installed"};
inline constexpr SettingKey MinReleaseSerial {"[MIN_RELEASE_SERIAL]", "0", "the lowest release serial an installation that has accepted none yet accepts"};
// clang-format on

inline constexpr std::array kAll {&UpdateServer, &Website, &GameSite, &DirectorySite, &ShoppingSite, &PictureSite,
    &SetupService, &PlayPageHost, &CleanerPageHost, &PortalAMarker, &PortalBMarker, &PortalCMarker, &PortalDMarker,
    &PortalAFileServer, &PortalDFileServer, &CatalogueKey, &ExtraListKey, &ConnectTimeout, &StallTimeout,
    &TextSizeLimit, &FileSizeLimit, &MinTransferRate, &UpdateTimeLimit, &UpdatePublicKey, &MinReleaseSerial};
} // namespace settings

// The settings of one installation. The file is read afresh at every lookup,
// like every other section file; a missing file or an empty value gives the
// built-in default.
class Settings {
public:
    static constexpr std::string_view kFileName = "vantor.ini";
    static constexpr const char* kPathVariable = "VANTOR_SETTINGS";

    explicit Settings(NativePath path) : m_path(std::move(path)) {}

    // `vantor.ini` in the installation folder, unless VANTOR_SETTINGS names another file.
    static Settings ForInstallation(const InstallFolder& folder);

    std::string Get(const SettingKey& key) const;
    // A whole number above 0, or the key's default.
    std::int64_t GetNumber(const SettingKey& key) const;
    // The four transfer limits.
    TransferLimits Limits() const;
    // [MIN_RELEASE_SERIAL]: a whole number, 0 by default; a value that is not
    // one (a sign, a fraction, letters, too large) counts as 0 and `warning`
    // says so.
    std::int64_t MinReleaseSerial(std::string& warning) const;
    const NativePath& Path() const { return m_path; }

private:
    NativePath m_path;
};

} // namespace vantor
