#include "common/release_signature.h"
#include "core/registry_store.h"
#include "core/release_trust.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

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
