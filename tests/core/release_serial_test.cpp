/*
 * Checks how a published manifest is read back and how the serial of the next release is chosen
 * from it. A helper builds small manifests, signed or not, and PublishedRelease::FromManifest
 * turns them into a serial, a next key and the kept text. The last test hands such releases to
 * ChooseReleaseSerial with a signing key and a requested serial, and compares the refusal, the
 * serial and the warning about the key.
 */
#include "common/release_signature.h"
#include "core/release_serial.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantor;

namespace {

// Puts the given fields before an empty file list; a null key leaves the manifest unsigned.
// Signing comes last, since the signature has to cover the finished text.
std::string manifest(const std::string& fields, const SigningKeyPair* key)
{
    std::string text = "<html>\r\n" + fields + "[FILE_LIST_BEGIN]\r\n[FILE_LIST_END]\r\n[HTML_END]\r\n";
    if (key != nullptr) {
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value, which does
        // not compile in a function that returns a string.
        EXPECT_TRUE(SignText(text, key->privateKey));
    }
    return text;
}

} // namespace

// What a build reads back of the release it replaces: the serial (or that
// there is none, or none a reader counts exactly), the next key, the bytes.
TEST(PublishedRelease, IsReadFromItsManifest)
{
    const SigningKeyPair key = GenerateSigningKeys();
    const std::string text = manifest("[RELEASE_SERIAL]\r\n12\r\n[NEXT_PUBLIC_KEY]\r\n" + key.publicKey + "\r\n", &key);
    const PublishedRelease signedOne = PublishedRelease::FromManifest(text);
    EXPECT_EQ(signedOne.serial, 12);
    EXPECT_EQ(signedOne.nextKey, key.publicKey);
    EXPECT_EQ(signedOne.manifest, text);

    // No serial at all and a serial of 0 are different results. kMaxReleaseSerial is 2^53 =
    // 9007199254740992, and one more is reported as unreadable, not cut to the maximum.
    const struct {
        const char* fields;
        long long serial;
    } cases[] = {
        {"", PublishedRelease::kNoSerial},
        {"[RELEASE_SERIAL]\r\n0\r\n", 0},
        {"[RELEASE_SERIAL]\r\n9007199254740992\r\n", kMaxReleaseSerial},
        {"[RELEASE_SERIAL]\r\n9007199254740993\r\n", PublishedRelease::kUnreadableSerial},
        {"[RELEASE_SERIAL]\r\n-3\r\n", PublishedRelease::kUnreadableSerial},
        {"[RELEASE_SERIAL]\r\nseven\r\n", PublishedRelease::kUnreadableSerial},
    };
    for (const auto& c : cases) {
        // These manifests are unsigned: the serial is read whether or not there is a signature.
        const PublishedRelease release = PublishedRelease::FromManifest(manifest(c.fields, nullptr));
        EXPECT_EQ(release.serial, c.serial) << c.fields;
        EXPECT_TRUE(release.nextKey.empty()) << c.fields;
    }
}

// The key that signed a release and the one it named next are trusted; no other.
TEST(PublishedRelease, TrustsTheKeyThatSignedItAndTheOneItNamed)
{
    const SigningKeyPair signer = GenerateSigningKeys();
    const SigningKeyPair next = GenerateSigningKeys();
    const SigningKeyPair other = GenerateSigningKeys();
    const PublishedRelease release = PublishedRelease::FromManifest(
        manifest("[RELEASE_SERIAL]\r\n3\r\n[NEXT_PUBLIC_KEY]\r\n" + next.publicKey + "\r\n", &signer));
    EXPECT_TRUE(release.Trusts(signer.publicKey));
    EXPECT_TRUE(release.Trusts(next.publicKey));
    EXPECT_FALSE(release.Trusts(other.publicKey));
    EXPECT_FALSE(release.Trusts(""));
    EXPECT_FALSE(
        PublishedRelease::FromManifest(manifest("[RELEASE_SERIAL]\r\n3\r\n", nullptr)).Trusts(signer.publicKey))
        << "an unsigned manifest";
}

// Serials only grow, a signed site stays signed, and a new key is warned about.
TEST(ChooseReleaseSerial, SerialsOnlyGrowAndASignedSiteStaysSigned)
{
    const SigningKeyPair k1 = GenerateSigningKeys();
    const SigningKeyPair k2 = GenerateSigningKeys();
    const PublishedRelease none;
    // Signed, but without a number to compare with: an unsigned build over it is refused as
    // SignedBefore, and a signed one as UnreadableBefore even when it asks for 9.
    const PublishedRelease unreadable = PublishedRelease::FromManifest(manifest("[RELEASE_SERIAL]\r\nx\r\n", &k1));
    const PublishedRelease five = PublishedRelease::FromManifest(manifest("[RELEASE_SERIAL]\r\n5\r\n", &k1));
    const PublishedRelease highest = PublishedRelease::FromManifest(
        manifest("[RELEASE_SERIAL]\r\n" + std::to_string(kMaxReleaseSerial) + "\r\n", &k1));
    // Signed by k2 and naming k1 next, so a build with either key takes serial 6 without a
    // warning.
    const PublishedRelease rotated = PublishedRelease::FromManifest(
        manifest("[RELEASE_SERIAL]\r\n5\r\n[NEXT_PUBLIC_KEY]\r\n" + k1.publicKey + "\r\n", &k2));
    // An empty private key asks for an unsigned build.
    const std::string unsignedBuild;
    const struct {
        const char* what;
        const PublishedRelease& previous;
        const std::string& key;
        // -1 asks for the serial after the previous one, so 5 gives 6. After the maximum there is
        // none left, which is Exhausted.
        long long requested;
        SerialRefusal refusal;
        // A refusal still reports the serial asked for: requesting 4 after 5 gives NotAbove with
        // serial 4.
        long long serial;
        // A warning, not a refusal: k2 over the release k1 signed still takes serial 6. With
        // nothing published before there is no trusted key to differ from, so it stays false.
        bool untrustedKey;
    } cases[] = {
        {"unsigned, nothing before", none, unsignedBuild, -1, SerialRefusal::None, -1, false},
        {"unsigned over signed", five, unsignedBuild, -1, SerialRefusal::SignedBefore, -1, false},
        {"unsigned over an unreadable serial", unreadable, unsignedBuild, -1, SerialRefusal::SignedBefore, -1, false},
        {"signed, nothing to follow", none, k1.privateKey, -1, SerialRefusal::NoneToFollow, -1, false},
        {"signed, first serial given", none, k1.privateKey, 1, SerialRefusal::None, 1, false},
        {"signed, the next one", five, k1.privateKey, -1, SerialRefusal::None, 6, false},
        {"signed, a serial above", five, k1.privateKey, 40, SerialRefusal::None, 40, false},
        {"signed, the same serial", five, k1.privateKey, 5, SerialRefusal::NotAbove, 5, false},
        {"signed, a serial below", five, k1.privateKey, 4, SerialRefusal::NotAbove, 4, false},
        {"signed, after the highest", highest, k1.privateKey, -1, SerialRefusal::Exhausted, -1, false},
        {"signed, the highest again", highest, k1.privateKey, kMaxReleaseSerial, SerialRefusal::NotAbove,
            kMaxReleaseSerial, false},
        {"signed, an unreadable serial", unreadable, k1.privateKey, 9, SerialRefusal::UnreadableBefore, 9, false},
        {"another key", five, k2.privateKey, -1, SerialRefusal::None, 6, true},
        {"the key named next", rotated, k1.privateKey, -1, SerialRefusal::None, 6, false},
        {"the key that signed it", rotated, k2.privateKey, -1, SerialRefusal::None, 6, false},
        {"a key no installation trusts over nothing", none, k2.privateKey, 3, SerialRefusal::None, 3, false},
    };
    for (const auto& c : cases) {
        const SerialChoice choice = ChooseReleaseSerial(c.previous, c.key, c.requested);
        EXPECT_EQ(choice.refusal, c.refusal) << c.what;
        EXPECT_EQ(choice.Taken(), c.refusal == SerialRefusal::None) << c.what;
        EXPECT_EQ(choice.serial, c.serial) << c.what;
        EXPECT_EQ(choice.untrustedKey, c.untrustedKey) << c.what;
    }
}
