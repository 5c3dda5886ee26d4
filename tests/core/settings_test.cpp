#include "core/section_file.h"
#include "core/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <functional>
#include <set>
#include <type_traits>

using namespace vantor;
using vantor::test::TempDir;
using namespace std::string_literals;

namespace {

// A key's default as docs/SETTINGS.md shows it.
std::string shownDefault(const SettingKey<std::string>& key)
{
    return key.defaultValue.empty() ? "(none)" : "`" + std::string(key.defaultValue) + "`";
}
std::string shownDefault(const SettingKey<std::int64_t>& key) { return "`" + std::to_string(key.defaultValue) + "`"; }

} // namespace

TEST(Settings, DefaultsWhenTheFileOrTheValueIsMissing)
{
    TempDir dir;
    const Settings missing = Settings::Read(dir / "vantor.ini");
    EXPECT_EQ(missing.updateServer, settings::UpdateServer.defaultValue);

    test::WriteFile(dir / "vantor.ini", "[UPDATE_SERVER]\r\nhttp://127.0.0.1:8080\r\n[WEBSITE]\r\n\r\n");
    const Settings present = Settings::ForInstallation(InstallFolder(dir.Native()));
    EXPECT_EQ(present.updateServer, "http://127.0.0.1:8080");
    EXPECT_EQ(present.website, settings::Website.defaultValue) << "an empty value gives the default";
}

TEST(Settings, EnvironmentNamesAnotherFile)
{
    TempDir dir;
    test::WriteFile(dir / "other.ini", "[website]\r\nhttp://127.0.0.1/site\r\n");
    const test::ScopedEnv env(Settings::kPathVariable, dir / "other.ini");
    EXPECT_EQ(Settings::ForInstallation(InstallFolder(NativePath("/nowhere/"))).website, "http://127.0.0.1/site");
}

TEST(Settings, EveryKeyIsDeclaredOnceWithAUsableDefault)
{
    std::set<std::string_view> markers;
    const auto check = [&](const auto& key) {
        EXPECT_TRUE(markers.insert(key.marker).second) << key.marker;
        EXPECT_TRUE(key.marker.starts_with('[') && key.marker.ends_with(']')) << key.marker;
        EXPECT_FALSE(key.meaning.empty()) << key.marker;
        if constexpr (std::is_same_v<typename std::decay_t<decltype(key)>::Value, std::string>) {
            // Only the public key may be empty by default: no key, no checking.
            EXPECT_EQ(key.defaultValue.empty(), &key == &settings::UpdatePublicKey) << key.marker;
        } else {
            // Only the lowest serial may be 0: none.
            EXPECT_EQ(key.defaultValue > 0, &key != &settings::MinReleaseSerial) << key.marker;
        }
    };
    settings::ForEachKey(check);
    const auto keyShape = [](std::string_view k, std::size_t length) {
        if (k.size() != length)
            return false;
        for (char c : k)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
                return false;
        return true;
    };
    EXPECT_TRUE(keyShape(settings::CatalogueKey.defaultValue, 16));
    EXPECT_TRUE(keyShape(settings::ExtraListKey.defaultValue, 21));
    EXPECT_TRUE(settings::PortalCMarker.defaultValue.ends_with('/'));
    EXPECT_TRUE(settings::PortalDMarker.defaultValue.ends_with('/'));
    EXPECT_FALSE(settings::UpdateServer.defaultValue.ends_with('/'));
}

TEST(Settings, TransferLimitsAreWholeNumbersAboveZero)
{
    TempDir dir;
    const TransferLimits defaults = Settings::Read(dir / "none.ini").limits;
    EXPECT_EQ(defaults.connectTimeoutSeconds, 30);
    EXPECT_EQ(defaults.stallTimeoutSeconds, 60);
    EXPECT_EQ(defaults.maxTextBytes, 8 << 20);
    EXPECT_EQ(defaults.maxFileBytes, std::int64_t(4) << 30) << "past 32 bits";
    EXPECT_EQ(defaults.runSeconds, 1800);
    test::WriteFile(dir / "s.ini",
        "[CONNECT_TIMEOUT]\r\n5\r\n[STALL_TIMEOUT]\r\n0\r\n[TEXT_SIZE_LIMIT]\r\n12abc\r\n"
        "[FILE_SIZE_LIMIT]\r\n6000000000\r\n[MIN_TRANSFER_RATE]\r\n50\r\n");
    const TransferLimits set = Settings::Read(dir / "s.ini").limits;
    EXPECT_EQ(set.connectTimeoutSeconds, 5);
    EXPECT_EQ(set.stallTimeoutSeconds, 60) << "0 gives the default";
    EXPECT_EQ(set.maxTextBytes, 8 << 20) << "not a number gives the default";
    EXPECT_EQ(set.maxFileBytes, 6000000000);
    EXPECT_EQ(set.minBytesPerSecond, 50);
    EXPECT_EQ(defaults.minBytesPerSecond, 1024);
    EXPECT_EQ(Settings {}.limits.runSeconds, 1800) << "the settings no file was read for are the defaults";
}

// The lowest release serial is a plain whole number; anything else counts as
// none, with a warning, never as a huge or negative floor.
TEST(Settings, TheLowestReleaseSerialIsAWholeNumberOrNone)
{
    TempDir dir;
    const Settings none = Settings::Read(dir / "none.ini");
    EXPECT_EQ(none.minReleaseSerial, 0);
    EXPECT_EQ(none.minReleaseSerialWarning, "");
    const struct {
        const char* text;
        std::int64_t serial;
        bool warned;
    } cases[] = {
        {"0", 0, false},
        {"100", 100, false},
        {"20261217", 20261217, false},
        {"-5", 0, true},
        {"+100", 0, true},
        {"100abc", 0, true},
        {"1e9", 0, true},
        {"abc", 0, true},
        {"99999999999999999999999", 0, true},
    };
    for (const auto& c : cases) {
        test::WriteFile(dir / "s.ini", std::string("[MIN_RELEASE_SERIAL]\r\n") + c.text + "\r\n");
        const Settings read = Settings::Read(dir / "s.ini");
        EXPECT_EQ(read.minReleaseSerial, c.serial) << c.text;
        EXPECT_EQ(!read.minReleaseSerialWarning.empty(), c.warned) << c.text << ": " << read.minReleaseSerialWarning;
    }
}

// The file is read once into its values; each is what a lookup of its key in
// the file gave (its value line, the default for none or an empty one; for a
// limit a whole number above 0, else the default), whatever the file holds.
TEST(Settings, OneReadingGivesWhatEachLookupGave)
{
    const auto lookup = [](const NativePath& path, const SettingKey<std::string>& key) {
        CSectionFile file;
        (void)file.Load(path); // no file: every default, as the reading gives
        std::string value = file.GetValue(key.marker);
        return value.empty() ? std::string(key.defaultValue) : value;
    };
    const auto lookupNumber = [](const NativePath& path, const SettingKey<std::int64_t>& key) {
        CSectionFile file;
        (void)file.Load(path); // no file: every default, as the reading gives
        const std::string value = file.GetValue(key.marker);
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        return ec == std::errc() && end == value.data() + value.size() && n > 0 ? n : key.defaultValue;
    };
    using Text = std::pair<const SettingKey<std::string>*, std::string Settings::*>;
    const Text texts[] = {{&settings::UpdateServer, &Settings::updateServer}, {&settings::Website, &Settings::website},
        {&settings::GameSite, &Settings::gameSite}, {&settings::DirectorySite, &Settings::directorySite},
        {&settings::ShoppingSite, &Settings::shoppingSite}, {&settings::PictureSite, &Settings::pictureSite},
        {&settings::SetupService, &Settings::setupService}, {&settings::PlayPageHost, &Settings::playPageHost},
        {&settings::CleanerPageHost, &Settings::cleanerPageHost}, {&settings::PortalAMarker, &Settings::portalAMarker},
        {&settings::PortalBMarker, &Settings::portalBMarker}, {&settings::PortalCMarker, &Settings::portalCMarker},
        {&settings::PortalDMarker, &Settings::portalDMarker},
        {&settings::PortalAFileServer, &Settings::portalAFileServer},
        {&settings::PortalDFileServer, &Settings::portalDFileServer},
        {&settings::CatalogueKey, &Settings::catalogueKey}, {&settings::ExtraListKey, &Settings::extraListKey},
        {&settings::UpdatePublicKey, &Settings::updatePublicKey}};
    using Number = std::pair<const SettingKey<std::int64_t>*, std::function<std::int64_t(const TransferLimits&)>>;
    const Number numbers[]
        = {{&settings::ConnectTimeout, [](const TransferLimits& l) { return l.connectTimeoutSeconds; }},
            {&settings::StallTimeout, [](const TransferLimits& l) { return l.stallTimeoutSeconds; }},
            {&settings::TextSizeLimit, [](const TransferLimits& l) { return l.maxTextBytes; }},
            {&settings::FileSizeLimit, [](const TransferLimits& l) { return l.maxFileBytes; }},
            {&settings::MinTransferRate, [](const TransferLimits& l) { return l.minBytesPerSecond; }},
            {&settings::UpdateTimeLimit, [](const TransferLimits& l) { return l.runSeconds; }}};
    std::size_t keys = 0;
    settings::ForEachKey([&](const auto&) { ++keys; });
    ASSERT_EQ(std::size(texts) + std::size(numbers) + 1, keys) << "every key but the lowest serial is compared";

    const struct {
        const char* why;
        std::string text;
    } files[] = {
        {"no file at all", ""},
        {"every marker without a value",
            "[UPDATE_SERVER]\r\n[WEBSITE]\r\n[CONNECT_TIMEOUT]\r\n[STALL_TIMEOUT]\r\n[UPDATE_PUBLIC_KEY]\r\n"},
        {"values in lower-case markers, with blanks and comments",
            "[update_server]\r\n// the test server\r\n  http://127.0.0.1:8080  \r\n[Game_Site]\r\n\r\nhttp://g\r\n"
            "[portal_c_marker]\r\nc.example/\r\n[catalogue_key]\r\naaaabbbbccccdddd\r\n"},
        {"numbers: plain, zero, negative, signed, fractions, letters, too large",
            "[CONNECT_TIMEOUT]\r\n5\r\n[STALL_TIMEOUT]\r\n0\r\n[TEXT_SIZE_LIMIT]\r\n-7\r\n[FILE_SIZE_LIMIT]\r\n+9\r\n"
            "[MIN_TRANSFER_RATE]\r\n1.5\r\n[UPDATE_TIME_LIMIT]\r\n99999999999999999999\r\n"},
        {"numbers past 32 bits and with letters after them",
            "[FILE_SIZE_LIMIT]\r\n6000000000\r\n[TEXT_SIZE_LIMIT]\r\n12abc\r\n[UPDATE_TIME_LIMIT]\r\n60\r\n"},
        {"GBK values, kept byte for byte",
            "[WEBSITE]\r\nhttp://\xD6\xD0\xCE\xC4.example\r\n[PORTAL_A_MARKER]\r\n\xB0\x41\xB0\x61\r\n"
            "[SHOPPING_SITE]\r\n\xCE\xD2\xB5\xC4\r\n"},
        {"a key given twice: the first counts", "[WEBSITE]\r\nhttp://first\r\n[WEBSITE]\r\nhttp://second\r\n"},
        {"LF line ends and a zero byte that ends the text",
            "[SETUP_SERVICE]\nhttp://127.0.0.1/setup\n[PLAY_PAGE_HOST]\nhttp://play\n\0[CLEANER_PAGE_HOST]\nhttp://c\n"s},
        {"a marker that is a value of another key",
            "[PICTURE_SITE]\r\n[DIRECTORY_SITE]\r\nhttp://dir\r\n[EXTRA_LIST_KEY]\r\nkey\r\n"},
    };
    TempDir dir;
    for (const auto& f : files) {
        const NativePath path = dir / "vantor.ini";
        std::filesystem::remove(path.Bytes());
        if (!f.text.empty())
            test::WriteFile(path, f.text);
        const Settings read = Settings::Read(path);
        for (const auto& [key, field] : texts)
            EXPECT_EQ(read.*field, lookup(path, *key)) << f.why << ": " << key->marker;
        for (const auto& [key, field] : numbers)
            EXPECT_EQ(field(read.limits), lookupNumber(path, *key)) << f.why << ": " << key->marker;
    }

    // What the rows mean, spelled out.
    test::WriteFile(dir / "vantor.ini", files[5].text);
    EXPECT_EQ(Settings::Read(dir / "vantor.ini").website, "http://\xD6\xD0\xCE\xC4.example");
    test::WriteFile(dir / "vantor.ini", files[2].text);
    EXPECT_EQ(Settings::Read(dir / "vantor.ini").updateServer, "http://127.0.0.1:8080");
    EXPECT_EQ(Settings::Read(dir / "vantor.ini").gameSite, "http://g");
    test::WriteFile(dir / "vantor.ini", files[7].text);
    EXPECT_EQ(Settings::Read(dir / "vantor.ini").playPageHost, "http://play");
    EXPECT_EQ(Settings::Read(dir / "vantor.ini").cleanerPageHost, settings::CleanerPageHost.defaultValue);
}

TEST(Settings, TheSettingsDocumentListsEveryKeyWithItsDefault)
{
    const std::string doc = test::ReadFile(std::string(VANTOR_SOURCE_DIR) + "/docs/SETTINGS.md");
    ASSERT_FALSE(doc.empty());
    settings::ForEachKey([&](const auto& key) {
        const std::string row = "| `" + std::string(key.marker) + "` | " + shownDefault(key) + " |";
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    });
}
