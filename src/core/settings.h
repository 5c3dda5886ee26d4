#pragma once

#include "common/install_folder.h"
#include "common/transfer_limits.h"
#include "core/setting_key.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

// The keys of an installation's settings file, with their defaults and what
// they mean. docs/SETTINGS.md lists them.
namespace settings {
// clang-format off
inline constexpr SettingKey<std::string> UpdateServer {"[UPDATE_SERVER]", "http://update.vantor.example", "update server: scheme, host and optional port, no trailing slash"};
inline constexpr SettingKey<std::string> Website {"[WEBSITE]", "http://www.vantor.example", "the maker's website"};
inline constexpr SettingKey<std::string> GameSite {"[GAME_SITE]", "http://game.vantor.example", "the maker's game website"};
inline constexpr SettingKey<std::string> DirectorySite {"[DIRECTORY_SITE]", "http://dir.vantor.example", "the maker's web directory site"};
inline constexpr SettingKey<std::string> ShoppingSite {"[SHOPPING_SITE]", "http://shop.vantor.example", "the shopping site"};
inline constexpr SettingKey<std::string> PictureSite {"[PICTURE_SITE]", "http://pic.vantor.example", "the picture site"};
inline constexpr SettingKey<std::string> SetupService {"[SETUP_SERVICE]", "http://setup.vantor.example", "the setup service of the companion programs"};
inline constexpr SettingKey<std::string> PlayPageHost {"[PLAY_PAGE_HOST]", "http://play.vantor.example", "host of the default play page"};
inline constexpr SettingKey<std::string> CleanerPageHost {"[CLEANER_PAGE_HOST]", "http://clean.vantor.example", "host of the default cleaner page"};
inline constexpr SettingKey<std::string> PortalAMarker {"[PORTAL_A_MARKER]", "porta.example", "domain marker of game portal A"};
inline constexpr SettingKey<std::string> PortalBMarker {"[PORTAL_B_MARKER]", "portb.example", "domain marker of game portal B"};
inline constexpr SettingKey<std::string> PortalCMarker {"[PORTAL_C_MARKER]", "portc.example/", "domain marker of game portal C (ends with /)"};
inline constexpr SettingKey<std::string> PortalDMarker {"[PORTAL_D_MARKER]", "portd.example/", "domain marker of game portal D (ends with /)"};
inline constexpr SettingKey<std::string> PortalAFileServer {"[PORTAL_A_FILE_SERVER]", "http://files.porta.example", "file-server prefix of portal A, no trailing slash"};
inline constexpr SettingKey<std::string> PortalDFileServer {"[PORTAL_D_FILE_SERVER]", "http://files.portd.example", "file-server prefix of portal D, no trailing slash"};
inline constexpr SettingKey<std::string> CatalogueKey {"[CATALOGUE_KEY]", "k3v9q2m7x1p8w4z6", "XOR key of data/gamelist.dat (16 lowercase letters and digits)"};
inline constexpr SettingKey<std::string> ExtraListKey {"[EXTRA_LIST_KEY]", "r5t8y2u6i1o9p3a7s4d0f", "XOR key of the extra game lists named with _p (21 lowercase letters and digits)"};
inline constexpr SettingKey<std::int64_t> ConnectTimeout {"[CONNECT_TIMEOUT]", 30, "seconds a transfer waits for its server to connect"};
inline constexpr SettingKey<std::int64_t> StallTimeout {"[STALL_TIMEOUT]", 60, "seconds without a byte after which a transfer fails (file downloads: at most 200)"};
inline constexpr SettingKey<std::int64_t> TextSizeLimit {"[TEXT_SIZE_LIMIT]", 8388608, "bytes a text transfer (manifest, page) may take at most"};
inline constexpr SettingKey<std::int64_t> FileSizeLimit {"[FILE_SIZE_LIMIT]", 4294967296, "bytes a file download may take at most"};
inline constexpr SettingKey<std::int64_t> MinTransferRate {"[MIN_TRANSFER_RATE]", 1024, "bytes a second a transfer must at least move: slower for the stall time, it fails; it may last its connect and stall times plus one second for each this many bytes it brings"};
inline constexpr SettingKey<std::int64_t> UpdateTimeLimit {"[UPDATE_TIME_LIMIT]", 1800, "seconds the launcher's whole update run may take: then it stops fetching and starts the main program with what it has"};
inline constexpr SettingKey<std::string> UpdatePublicKey {"[UPDATE_PUBLIC_KEY]", "", "the publisher's Ed25519 public key (base64): when set, only releases it signed are installed"};
inline constexpr SettingKey<std::int64_t> MinReleaseSerial {"[MIN_RELEASE_SERIAL]", 0, "the lowest release serial an installation that has accepted none yet accepts"};
// clang-format on

// Calls `visit` with every key, in the order docs/SETTINGS.md lists them.
template <typename Visit> constexpr void ForEachKey(Visit&& visit)
{
    visit(UpdateServer);
    visit(Website);
    visit(GameSite);
    visit(DirectorySite);
    visit(ShoppingSite);
    visit(PictureSite);
    visit(SetupService);
    visit(PlayPageHost);
    visit(CleanerPageHost);
    visit(PortalAMarker);
    visit(PortalBMarker);
    visit(PortalCMarker);
    visit(PortalDMarker);
    visit(PortalAFileServer);
    visit(PortalDFileServer);
    visit(CatalogueKey);
    visit(ExtraListKey);
    visit(ConnectTimeout);
    visit(StallTimeout);
    visit(TextSizeLimit);
    visit(FileSizeLimit);
    visit(MinTransferRate);
    visit(UpdateTimeLimit);
    visit(UpdatePublicKey);
    visit(MinReleaseSerial);
}
} // namespace settings

// The settings of one installation as values of their keys' types. A program
// reads its file once, as it starts, and passes them down from there; a
// missing file or marker, or an empty value, gives the key's default.
struct Settings {
    static constexpr std::string_view kFileName = "vantor.ini";
    static constexpr const char* kPathVariable = "VANTOR_SETTINGS";

    std::string updateServer {settings::UpdateServer.defaultValue};
    std::string website {settings::Website.defaultValue};
    std::string gameSite {settings::GameSite.defaultValue};
    std::string directorySite {settings::DirectorySite.defaultValue};
    std::string shoppingSite {settings::ShoppingSite.defaultValue};
    std::string pictureSite {settings::PictureSite.defaultValue};
    std::string setupService {settings::SetupService.defaultValue};
    std::string playPageHost {settings::PlayPageHost.defaultValue};
    std::string cleanerPageHost {settings::CleanerPageHost.defaultValue};
    std::string portalAMarker {settings::PortalAMarker.defaultValue};
    std::string portalBMarker {settings::PortalBMarker.defaultValue};
    std::string portalCMarker {settings::PortalCMarker.defaultValue};
    std::string portalDMarker {settings::PortalDMarker.defaultValue};
    std::string portalAFileServer {settings::PortalAFileServer.defaultValue};
    std::string portalDFileServer {settings::PortalDFileServer.defaultValue};
    std::string catalogueKey {settings::CatalogueKey.defaultValue};
    std::string extraListKey {settings::ExtraListKey.defaultValue};
    // The six transfer limits: a value that is not a whole number above 0
    // gives the default.
    TransferLimits limits {static_cast<long>(settings::ConnectTimeout.defaultValue),
        static_cast<long>(settings::StallTimeout.defaultValue), settings::TextSizeLimit.defaultValue,
        settings::FileSizeLimit.defaultValue, settings::MinTransferRate.defaultValue,
        static_cast<long>(settings::UpdateTimeLimit.defaultValue)};
    std::string updatePublicKey {settings::UpdatePublicKey.defaultValue};
    // A whole number; a value that is not one (a sign, a fraction, letters,
    // too large) counts as 0, and the warning says so.
    std::int64_t minReleaseSerial = settings::MinReleaseSerial.defaultValue;
    std::string minReleaseSerialWarning;

    // `vantor.ini` in the installation folder, unless VANTOR_SETTINGS names another file.
    static Settings ForInstallation(const InstallFolder& folder);
    // The settings file at `path`.
    static Settings Read(const NativePath& path);
};

} // namespace vantor
