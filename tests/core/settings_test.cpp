#include "core/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace vantor;
using vantor::test::TempDir;

TEST(Settings, DefaultsWhenTheFileOrTheValueIsMissing)
{
    TempDir dir;
    const Settings missing(dir / "vantor.ini");
    EXPECT_EQ(missing.Get(settings::UpdateServer), settings::UpdateServer.defaultValue);

    test::WriteFile(dir / "vantor.ini", "[UPDATE_SERVER]\r\nhttp://127.0.0.1:8080\r\n[WEBSITE]\r\n\r\n");
    const Settings present = Settings::ForInstallation(InstallFolder(dir.Native()));
    EXPECT_EQ(present.Get(settings::UpdateServer), "http://127.0.0.1:8080");
    EXPECT_EQ(present.Get(settings::Website), settings::Website.defaultValue) << "an empty value gives the default";
}

TEST(Settings, EnvironmentNamesAnotherFile)
{
    TempDir dir;
    test::WriteFile(dir / "other.ini", "[website]\r\nhttp://127.0.0.1/site\r\n");
    const test::ScopedEnv env(Settings::kPathVariable, dir / "other.ini");
    EXPECT_EQ(Settings::ForInstallation(InstallFolder(NativePath("/nowhere/"))).Get(settings::Website),
        "http://127.0.0.1/site");
}

TEST(Settings, EveryKeyIsDeclaredOnceWithAUsableDefault)
{
    std::set<std::string_view> markers;
    for (const SettingKey* key : settings::kAll) {
        EXPECT_TRUE(markers.insert(key->marker).second) << key->marker;
        EXPECT_TRUE(key->marker.starts_with('[') && key->marker.ends_with(']')) << key->marker;
        // Only the public key may be empty by default: no key, no checking.
        EXPECT_EQ(key->defaultValue.empty(), key == &settings::UpdatePublicKey) << key->marker;
        EXPECT_FALSE(key->meaning.empty()) << key->marker;
    }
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
    const TransferLimits defaults = Settings(dir / "none.ini").Limits();
    EXPECT_EQ(defaults.connectTimeoutSeconds, 30);
    EXPECT_EQ(defaults.stallTimeoutSeconds, 60);
    EXPECT_EQ(defaults.maxTextBytes, 8 << 20);
    EXPECT_EQ(defaults.maxFileBytes, std::int64_t(4) << 30) << "past 32 bits";
    test::WriteFile(dir / "s.ini",
        "[CONNECT_TIMEOUT]\r\n5\r\n[STALL_TIMEOUT]\r\n0\r\n[TEXT_SIZE_LIMIT]\r\n12abc\r\n"
        "[FILE_SIZE_LIMIT]\r\n6000000000\r\n[MIN_TRANSFER_RATE]\r\n50\r\n");
    const TransferLimits set = Settings(dir / "s.ini").Limits();
    EXPECT_EQ(set.connectTimeoutSeconds, 5);
    EXPECT_EQ(set.stallTimeoutSeconds, 60) << "0 gives the default";
    EXPECT_EQ(set.maxTextBytes, 8 << 20) << "not a number gives the default";
    EXPECT_EQ(set.maxFileBytes, 6000000000);
    EXPECT_EQ(set.minBytesPerSecond, 50);
    EXPECT_EQ(defaults.minBytesPerSecond, 1024);
}

// The lowest release serial is a plain whole number; anything else counts as
// none, with a warning, never as a huge or negative floor.
TEST(Settings, TheLowestReleaseSerialIsAWholeNumberOrNone)
{
    TempDir dir;
    std::string warning;
    EXPECT_EQ(Settings(dir / "none.ini").MinReleaseSerial(warning), 0);
    EXPECT_EQ(warning, "");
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
        warning.clear();
        EXPECT_EQ(Settings(dir / "s.ini").MinReleaseSerial(warning), c.serial) << c.text;
        EXPECT_EQ(!warning.empty(), c.warned) << c.text << ": " << warning;
    }
}

TEST(Settings, TheSettingsDocumentListsEveryKeyWithItsDefault)
{
    const std::string doc = test::ReadFile(std::string(VANTOR_SOURCE_DIR) + "/docs/SETTINGS.md");
    ASSERT_FALSE(doc.empty());
    for (const SettingKey* key : settings::kAll) {
        const std::string shown = key->defaultValue.empty() ? "(none)" : "`" + std::string(key->defaultValue) + "`";
        const std::string row = "| `" + std::string(key->marker) + "` | " + shown + " |";
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    }
}
