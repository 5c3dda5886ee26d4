#include "common/release_signature.h"
#include "core/registry_store.h"
#include "core/release_trust.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantor;

namespace {

std::string release(int serial, const SigningKeyPair& key, const std::string& extra = "")
{
    std::string text = "<html>\r\n[RELEASE_SERIAL]\r\n" + std::to_string(serial) + "\r\n" + extra
        + "[FILE_LIST_BEGIN]\r\n[FILE_LIST_END]\r\n[HTML_END]\r\n";
    EXPECT_TRUE(SignText(text, key.privateKey));
    return text;
}

} // namespace

// Two installations of one user, trusting other keys, share the registry
// store: what one accepts never changes what the other trusts.
TEST(ReleaseTrust, EachInstallationAndKeyKeepsItsOwnRecord)
{
    test::TempDir dir;
    RegistryStore store(dir / "registry.txt");
    const SigningKeyPair k1 = GenerateSigningKeys();
    const SigningKeyPair k2 = GenerateSigningKeys();
    const SigningKeyPair other = GenerateSigningKeys();
    std::string reason;

    ReleaseTrust a(k1.publicKey, &store, "/opt/a/");
    ASSERT_TRUE(a.Accept(release(6, k1, "[NEXT_PUBLIC_KEY]\r\n" + k2.publicKey + "\r\n"), reason)) << reason;
    ASSERT_TRUE(a.Accept(release(7, k2), reason)) << reason;

    ReleaseTrust c(other.publicKey, &store, "/opt/c/");
    ASSERT_TRUE(c.Accept(release(1, other), reason)) << reason;
    ReleaseTrust sameFolderOtherKey(other.publicKey, &store, "/opt/a/");
    ASSERT_TRUE(sameFolderOtherKey.Accept(release(1, other), reason)) << reason;

    ReleaseTrust again(k1.publicKey, &store, "/opt/a/");
    EXPECT_FALSE(again.Accept(release(1, k2), reason)) << "a lower serial";
    EXPECT_FALSE(again.Accept(release(8, k1), reason)) << "the retired key";
    EXPECT_EQ(again.TrustedKeys(), std::vector<std::string> {k2.publicKey});
    EXPECT_TRUE(again.Accept(release(8, k2), reason)) << reason;
}

// The accepted serial again is accepted only with the very bytes signed then.
TEST(ReleaseTrust, AnEqualSerialMustBeTheSameRelease)
{
    test::TempDir dir;
    RegistryStore store(dir / "registry.txt");
    const SigningKeyPair key = GenerateSigningKeys();
    ReleaseTrust trust(key.publicKey, &store, "/opt/a/");
    std::string reason;
    const std::string hotFix = release(5, key, "[HOT_FIX]\r\nyes\r\n");
    ASSERT_TRUE(trust.Accept(hotFix, reason)) << reason;
    EXPECT_TRUE(trust.Accept(hotFix, reason)) << "the same release again";
    EXPECT_FALSE(trust.Accept(release(5, key), reason)) << "the original of a hot-fixed release";
    EXPECT_NE(reason.find("not the release of that number"), std::string::npos) << reason;
}

// A fresh installation accepts no release older than its configured minimum.
TEST(ReleaseTrust, AFreshInstallationRefusesReleasesBelowItsMinimum)
{
    test::TempDir dir;
    RegistryStore store(dir / "registry.txt");
    const SigningKeyPair key = GenerateSigningKeys();
    ReleaseTrust trust(key.publicKey, &store, "/opt/a/", 40);
    std::string reason;
    EXPECT_FALSE(trust.Accept(release(1, key), reason));
    EXPECT_NE(reason.find("the oldest this installation accepts"), std::string::npos) << reason;
    EXPECT_TRUE(trust.Accept(release(40, key), reason)) << reason;
    EXPECT_FALSE(trust.Accept(release(39, key), reason));
}

// A companion's setup reply holds for the id it was signed for, and never
// below the release of that companion installed before.
TEST(ReleaseTrust, ACompanionReplyIsBoundToItsIdAndSerial)
{
    test::TempDir dir;
    RegistryStore store(dir / "registry.txt");
    const SigningKeyPair key = GenerateSigningKeys();
    const auto reply = [&](const std::string& id, int serial, const SigningKeyPair& by) {
        std::string text = "[ID]\r\n" + id + "\r\n[RELEASE_SERIAL]\r\n" + std::to_string(serial)
            + "\r\n[FILE]\r\nd LOCAL_PATH\\data\\setup\\x.pak http://h/x.zip\r\nEND_DIDIZO_INFO\r\n";
        EXPECT_TRUE(SignText(text, by.privateKey));
        return text;
    };
    ReleaseTrust trust(key.publicKey, &store, "/opt/a/");
    std::string reason;
    const auto accepted = trust.CheckCompanion(reply("scrollnook", 4, key), "scrollnook", reason);
    ASSERT_TRUE(accepted) << reason;
    ASSERT_TRUE(trust.RememberCompanion(*accepted));

    const struct {
        const char* what;
        std::string reply;
        const char* asked;
        const char* reason;
    } refused[] = {
        {"signed for another id", reply("scrollnook", 9, key), "ferrow", "another program"},
        {"an older release of that id", reply("scrollnook", 3, key), "scrollnook", "older than release 4"},
        {"signed by another key", reply("ferrow", 9, GenerateSigningKeys()), "ferrow", "not the publisher's"},
        {"without a serial",
            [&] {
                std::string text = "[ID]\r\nferrow\r\n[FILE]\r\nd x y\r\nEND_DIDIZO_INFO\r\n";
                SignText(text, key.privateKey);
                return text;
            }(),
            "ferrow", "no release serial"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(trust.CheckCompanion(c.reply, c.asked, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
    EXPECT_TRUE(trust.CheckCompanion(reply("scrollnook", 4, key), "scrollnook", reason)) << "the same release again";
    EXPECT_TRUE(trust.CheckCompanion(reply("ferrow", 1, key), "ferrow", reason)) << "each id has its own serial";
    ReleaseTrust otherInstallation(key.publicKey, &store, "/opt/b/");
    EXPECT_TRUE(otherInstallation.CheckCompanion(reply("scrollnook", 1, key), "scrollnook", reason))
        << "another installation keeps its own record";
}

// The release an installation runs, when a trusted key signed it, is a floor
// beside the record: a lost, broken or other user's record lets no older
// release in.
TEST(ReleaseTrust, TheInstalledReleaseIsAFloorWhateverTheRecordSays)
{
    test::TempDir dir;
    const SigningKeyPair key = GenerateSigningKeys();
    const std::string installed = release(20, key);
    for (const char* stored : {"", "abc", "-1", "99999999999999999999999", "3"}) {
        RegistryStore store(dir / "registry.txt");
        std::filesystem::remove(dir / "registry.txt");
        ReleaseTrust trust(key.publicKey, &store, "/opt/a/");
        if (*stored != '\0') {
            std::string accepted;
            ASSERT_TRUE(trust.Accept(release(3, key), accepted)) << stored;
            test::WriteFile(dir / "registry.txt",
                test::ReadFile(dir / "registry.txt")
                    .replace(test::ReadFile(dir / "registry.txt").find("ReleaseSerial\t3"), 15,
                        std::string("ReleaseSerial\t") + stored));
        }
        std::string reason;
        EXPECT_FALSE(trust.Check(release(10, key), reason, installed)) << stored;
        EXPECT_NE(reason.find("older than release 20"), std::string::npos) << stored << ": " << reason;
        EXPECT_FALSE(trust.Check(release(20, key, "[OTHER]\r\nbytes\r\n"), reason, installed)) << stored;
        EXPECT_TRUE(trust.Check(installed, reason, installed)) << stored << ": " << reason;
        EXPECT_TRUE(trust.Check(release(21, key), reason, installed)) << stored << ": " << reason;
        // A manifest nobody trusted signed is no floor.
        EXPECT_TRUE(trust.Check(release(21, key), reason, release(90, GenerateSigningKeys()))) << reason;
    }
}

// A store that is there but cannot be read is never written over (as a
// user the file's bits hold for: root reads every file).
TEST(RegistryStoreFile, AStoreThatCannotBeReadIsNotWrittenOver)
{
    test::TempDir dir;
    EXPECT_TRUE(test::AsUnprivilegedUser(dir.Path(), [&] {
        RegistryStore store(dir / "registry.txt");
        if (!store.CreateKey(RegistryRoot::CurrentUser, "Software\\Kept"))
            return false;
        const std::string before = test::ReadFile(dir / "registry.txt");
        ::chmod((dir / "registry.txt").c_str(), 0);
        const bool refused = !store.CreateKey(RegistryRoot::CurrentUser, "Software\\Other")
            && !store.SetValue(RegistryRoot::CurrentUser, "", "v", {RegistryValueType::String, "x"});
        ::chmod((dir / "registry.txt").c_str(), 0600);
        const bool kept = test::ReadFile(dir / "registry.txt") == before;
        if (!refused || !kept)
            std::fprintf(stderr, "an unreadable store was %s\n", refused ? "changed" : "written to");
        return refused && kept;
    }));
}
