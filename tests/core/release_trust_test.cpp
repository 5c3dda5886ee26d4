#include "common/install_folder.h"
#include "common/release_signature.h"
#include "core/registry_store.h"
#include "core/release_trust.h"
#include "support/fakes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantor;

namespace {

// Makes a release text with the given serial and signs it in place. The extra text goes in before
// signing, so it is covered by the signature; it must end with a line break to keep the next
// section on its own line.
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

    ReleaseTrust a(k1.publicKey, &store, NativePath("/opt/a/"));
    ASSERT_TRUE(a.Accept(release(6, k1, "[NEXT_PUBLIC_KEY]\r\n" + k2.publicKey + "\r\n"), reason)) << reason;
    ASSERT_TRUE(a.Accept(release(7, k2), reason)) << reason;

    ReleaseTrust c(other.publicKey, &store, NativePath("/opt/c/"));
    ASSERT_TRUE(c.Accept(release(1, other), reason)) << reason;
    ReleaseTrust sameFolderOtherKey(other.publicKey, &store, NativePath("/opt/a/"));
    ASSERT_TRUE(sameFolderOtherKey.Accept(release(1, other), reason)) << reason;

    ReleaseTrust again(k1.publicKey, &store, NativePath("/opt/a/"));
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
    ReleaseTrust trust(key.publicKey, &store, NativePath("/opt/a/"));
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
    ReleaseTrust trust(key.publicKey, &store, NativePath("/opt/a/"), 40);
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
    ReleaseTrust trust(key.publicKey, &store, NativePath("/opt/a/"));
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
                EXPECT_TRUE(SignText(text, key.privateKey));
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
    ReleaseTrust otherInstallation(key.publicKey, &store, NativePath("/opt/b/"));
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
        std::filesystem::remove((dir / "registry.txt").Bytes());
        ReleaseTrust trust(key.publicKey, &store, NativePath("/opt/a/"));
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
        // A signed manifest is a floor whoever signed it (a lost record may
        // not know the key the installation rotated to); an unsigned one is not.
        EXPECT_FALSE(trust.Check(release(21, key), reason, release(90, GenerateSigningKeys()))) << stored;
        std::string unsigned90 = release(90, key);
        unsigned90.resize(unsigned90.find("[SIGNATURE]"));
        EXPECT_TRUE(trust.Check(release(21, key), reason, unsigned90)) << reason;
    }
}

// What an installation accepted survives a lost registry store and a moved
// folder: a copy of its record lives beside it, and the manifest it runs is a
// floor whoever signed it. An old release, and after a rotation the retired
// key's releases, stay refused in every case.
TEST(ReleaseTrust, TheFloorAndARotationSurviveALostRecordAndAMovedFolder)
{
    enum class After { RecordKept, RecordRemoved, FolderMoved };
    for (const bool rotated : {false, true}) {
        for (const After after : {After::RecordKept, After::RecordRemoved, After::FolderMoved}) {
            SCOPED_TRACE(::testing::Message() << "rotated " << rotated << ", case " << static_cast<int>(after));
            test::TempDir dir;
            std::filesystem::create_directories((dir / "a/data").Bytes());
            const SigningKeyPair k1 = GenerateSigningKeys();
            const SigningKeyPair k2 = GenerateSigningKeys();
            std::string installed;
            {
                RegistryStore store(dir / "registry.txt");
                ReleaseTrust trust(
                    k1.publicKey, &store, dir / "a/", 0, dir / ("a/" + std::string(InstallFolder::kTrustRecord)));
                std::string why;
                installed = release(20, k1, rotated ? "[NEXT_PUBLIC_KEY]\r\n" + k2.publicKey + "\r\n" : "");
                ASSERT_TRUE(trust.Accept(installed, why)) << why;
                if (rotated) {
                    installed = release(21, k2);
                    ASSERT_TRUE(trust.Accept(installed, why)) << why;
                }
            }
            NativePath folder = dir / "a/";
            std::unique_ptr<RegistryStore> store = std::make_unique<RegistryStore>(dir / "registry.txt");
            if (after == After::RecordRemoved) {
                std::filesystem::remove((dir / "registry.txt").Bytes());
                store = std::make_unique<RegistryStore>(dir / "registry.txt");
            } else if (after == After::FolderMoved) {
                std::filesystem::rename((dir / "a").Bytes(), (dir / "b").Bytes());
                folder = dir / "b/";
            }
            ReleaseTrust trust(k1.publicKey, store.get(), folder, 0, folder / InstallFolder::kTrustRecord);
            std::string why;
            // With the manifest it runs, and with the record alone.
            for (const std::string& runs : {installed, std::string()}) {
                EXPECT_FALSE(trust.Check(release(10, k1), why, runs)) << "an old release";
                EXPECT_EQ(trust.Check(release(22, k1), why, runs).has_value(), !rotated) << "the first key's next";
                EXPECT_EQ(trust.Check(release(22, k2), why, runs).has_value(), rotated) << "the second key's next";
            }
            // Without either record, the manifest it runs still holds the floor.
            std::filesystem::remove((folder / InstallFolder::kTrustRecord).Bytes());
            RegistryStore empty(dir / "empty.txt");
            ReleaseTrust bare(k1.publicKey, &empty, folder, 0, folder / InstallFolder::kTrustRecord);
            EXPECT_FALSE(bare.Check(release(10, k1), why, installed)) << "an old release";
            EXPECT_FALSE(bare.Check(release(rotated ? 21 : 20, k1, "[OTHER]\r\nx\r\n"), why, installed))
                << "other bytes under the installed serial";
        }
    }
}

// Accepting a release writes the store once: every changed value in one
// write (a store that is cut short holds all of them or none).
TEST(ReleaseTrust, AcceptingAReleaseWritesTheStoreOnce)
{
    class CountingRegistry final : public test::ForwardingRegistry {
    public:
        using ForwardingRegistry::ForwardingRegistry;
        bool CreateKey(RegistryRoot root, const std::string& path) override
        {
            ++creates;
            return ForwardingRegistry::CreateKey(root, path);
        }
        bool SetValue(
            RegistryRoot root, const std::string& path, const std::string& name, const RegistryValue& value) override
        {
            ++writes;
            return ForwardingRegistry::SetValue(root, path, name, value);
        }
        // The store's own write of several values, counted once.
        bool SetValues(RegistryRoot root, const std::string& path,
            const std::vector<std::pair<std::string, RegistryValue>>& values) override
        {
            ++writes;
            return Inner().SetValues(root, path, values);
        }
        int creates = 0;
        int writes = 0;
    };
    test::TempDir dir;
    RegistryStore store(dir / "registry.txt");
    CountingRegistry counting(store);
    const SigningKeyPair key = GenerateSigningKeys();
    const SigningKeyPair next = GenerateSigningKeys();
    ReleaseTrust trust(key.publicKey, &counting, NativePath("/opt/a/"));
    std::string why;
    ASSERT_TRUE(trust.Accept(release(1, key, "[NEXT_PUBLIC_KEY]\r\n" + next.publicKey + "\r\n"), why)) << why;
    EXPECT_EQ(counting.writes, 1);
    ASSERT_TRUE(trust.Accept(release(2, next), why)) << why;
    EXPECT_EQ(counting.writes, 2);
    ASSERT_TRUE(trust.Accept(release(2, next), why)) << why;
    EXPECT_EQ(counting.writes, 2) << "the same release again writes nothing";
    // All of it landed.
    EXPECT_FALSE(trust.Check(release(3, key), why)) << "the first key is retired";
    EXPECT_TRUE(trust.Check(release(3, next), why)) << why;
}

// The two records as they are written: the installation's own copy, marker
// and value line by line and its end marker last; the store's values, for a
// store that writes them one by one, with the serial last.
TEST(ReleaseTrust, TheRecordsAreWrittenInTheirFormat)
{
    class OneByOne final : public test::ForwardingRegistry {
    public:
        using ForwardingRegistry::ForwardingRegistry;
        bool SetValue(
            RegistryRoot root, const std::string& path, const std::string& name, const RegistryValue& value) override
        {
            written.emplace_back(name, value.data);
            return ForwardingRegistry::SetValue(root, path, name, value);
        }
        std::vector<std::pair<std::string, std::string>> written;
    };
    test::TempDir dir;
    RegistryStore store(dir / "registry.txt");
    OneByOne registry(store);
    const SigningKeyPair key = GenerateSigningKeys();
    const SigningKeyPair next = GenerateSigningKeys();
    ReleaseTrust trust(key.publicKey, &registry, dir.Native(), 0, dir / "record.txt");
    const std::string manifest = release(20, key, "[NEXT_PUBLIC_KEY]\r\n" + next.publicKey + "\r\n");
    std::string why;
    ASSERT_TRUE(trust.Accept(manifest, why)) << why;
    std::string_view signedBytes;
    int signer = -1;
    ASSERT_EQ(CheckSignature(manifest, {key.publicKey}, signedBytes, signer), SignatureCheck::Good);
    const std::string digest = Sha256Hex(signedBytes);
    EXPECT_EQ(test::ReadFile(dir / "record.txt"),
        "[CONFIGURED_KEY]\r\n" + key.publicKey + "\r\n[PUBLIC_KEY]\r\n" + key.publicKey + "\r\n[NEXT_PUBLIC_KEY]\r\n"
            + next.publicKey + "\r\n[RELEASE_SERIAL]\r\n20\r\n[RELEASE_DIGEST]\r\n" + digest + "\r\n[RECORD_END]\r\n");
    EXPECT_EQ(registry.written,
        (std::vector<std::pair<std::string, std::string>> {{"ConfiguredKey", key.publicKey}, {"ReleaseDigest", digest},
            {"PublicKey", key.publicKey}, {"NextPublicKey", next.publicKey}, {"ReleaseSerial", "20"}}));
}

// A local record that is there but cannot be read accepts nothing.
TEST(ReleaseTrust, ALocalRecordThatCannotBeReadRefusesEverything)
{
    test::TempDir dir;
    const SigningKeyPair key = GenerateSigningKeys();
    for (const char* broken : {"garbage", "[CONFIGURED_KEY]\r\nk\r\n[RELEASE_SERIAL]\r\n5\r\n"}) {
        test::WriteFile(dir / "record.txt", broken);
        ReleaseTrust trust(key.publicKey, nullptr, dir.Native(), 0, dir / "record.txt");
        std::string why;
        EXPECT_FALSE(trust.Check(release(30, key), why)) << broken;
        EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
        EXPECT_FALSE(trust.CheckCompanion("x", "scrollnook", why)) << broken;
    }
    std::filesystem::remove((dir / "record.txt").Bytes());
    std::filesystem::create_directory((dir / "record.txt").Bytes());
    std::string why;
    EXPECT_FALSE(
        ReleaseTrust(key.publicKey, nullptr, dir.Native(), 0, dir / "record.txt").Check(release(30, key), why));
}

// A write of the store clears what writers killed meanwhile left beside it
// (each writer holds the store's lock while its temporary file is there),
// and nothing else.
TEST(RegistryStoreFile, AWriteClearsWhatKilledWritersLeft)
{
    test::TempDir dir;
    const std::vector<std::string> left = {".registry.txt.tmp-a1B2c3", ".registry.txt.tmp-ZZZZZZ"};
    const std::vector<std::string> kept
        = {".registry.txt.tmp-toolong", ".other.txt.tmp-a1B2c3", "registry.txt.tmp-a1B2c3", ".registry.txt.lock"};
    for (const std::string& name : left)
        test::WriteFile(dir / name, "left");
    for (const std::string& name : kept)
        test::WriteFile(dir / name, "kept");
    RegistryStore store(dir / "registry.txt");
    ASSERT_TRUE(store.SetValue(RegistryRoot::CurrentUser, "", "v", {RegistryValueType::String, "x"}));
    for (const std::string& name : left)
        EXPECT_FALSE(test::Exists(dir / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(test::Exists(dir / name)) << name;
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
