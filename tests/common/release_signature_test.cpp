/*
 * Checks signing and verifying of release texts, and the signed hash and length that tie a single
 * file to such a text. Keys are generated afresh in each test that needs them, signed with
 * SignText and checked with CheckSignature. ReadSignedFileFields turns the rest of a line into a
 * SignedFile, which FileIsSigned then compares with the file on disk.
 */
#include "common/release_signature.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <array>

using namespace vantor;

namespace {

// sodium_base64_encoded_len counts the closing zero byte, which pop_back removes again: 64 key
// bytes need 89 characters of room and give a text of 88.
std::string base64(const unsigned char* bytes, std::size_t size)
{
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

} // namespace

// A private key file whose public half is not its seed's signs nothing: two
// signatures with the right and a wrong half would give the secret away.
TEST(ReleaseSignature, AKeyWithAWrongPublicHalfIsRefused)
{
    const SigningKeyPair right = GenerateSigningKeys();
    const SigningKeyPair other = GenerateSigningKeys();
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret {};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> otherPublic {};
    std::size_t n = 0;
    ASSERT_EQ(sodium_base642bin(secret.data(), secret.size(), right.privateKey.data(), right.privateKey.size(), nullptr,
                  &n, nullptr, sodium_base64_VARIANT_ORIGINAL),
        0);
    ASSERT_EQ(sodium_base642bin(otherPublic.data(), otherPublic.size(), other.publicKey.data(), other.publicKey.size(),
                  nullptr, &n, nullptr, sodium_base64_VARIANT_ORIGINAL),
        0);
    // A libsodium secret key is the 32-byte seed followed by the 32-byte public key. Overwriting
    // from byte 32 keeps the seed of one pair and takes the public half of the other.
    std::copy(otherPublic.begin(), otherPublic.end(), secret.begin() + 32);
    const std::string mismatched = base64(secret.data(), secret.size());

    std::string text = "[FILE_LIST_BEGIN]\r\n";
    EXPECT_FALSE(SignText(text, mismatched));
    EXPECT_EQ(text, "[FILE_LIST_BEGIN]\r\n") << "nothing appended";
    // The same text signs with the untouched key, so the refusal above was due to the key alone.
    EXPECT_TRUE(SignText(text, right.privateKey));
    // Nor has it a public key.
    EXPECT_EQ(PublicKeyOf(mismatched), "");
    EXPECT_EQ(PublicKeyOf(right.privateKey), right.publicKey);
    EXPECT_EQ(PublicKeyOf(right.publicKey), "") << "a public key is no private one";
}

// The signature block may end in CR LF, LF or nothing; anything after it is bad.
TEST(ReleaseSignature, TheBlockMayEndInCrLfLfOrNothing)
{
    const SigningKeyPair key = GenerateSigningKeys();
    std::string signedText = "release\r\n";
    ASSERT_TRUE(SignText(signedText, key.privateKey));
    ASSERT_TRUE(signedText.ends_with("\r\n"));
    // Drops the final CR LF, so that the cases can put each ending on the same block.
    const std::string bare = signedText.substr(0, signedText.size() - 2);
    const struct {
        std::string text;
        SignatureCheck expected;
    } cases[] = {
        {signedText, SignatureCheck::Good},
        {bare + "\n", SignatureCheck::Good},
        {bare, SignatureCheck::Good},
        {signedText + "more", SignatureCheck::Bad},
        {bare + " \r\n", SignatureCheck::Bad},
        {"release\r\n", SignatureCheck::Missing},
    };
    for (const auto& c : cases) {
        std::string_view signedBytes;
        int signer = -1;
        EXPECT_EQ(CheckSignature(c.text, {key.publicKey}, signedBytes, signer), c.expected) << c.text;
        if (c.expected == SignatureCheck::Good) {
            // The signed bytes stop before the signature block and keep their own CR LF, whichever
            // way the block ends.
            EXPECT_EQ(signedBytes, "release\r\n");
        }
    }
}

TEST(ReleaseSignature, SignedFileFieldsAreReadBesideOthersAndCheckedAgainstTheFile)
{
    const std::string hash = Sha256Hex("abc");
    EXPECT_EQ(SignedFileFields("abc"), " sha256:" + hash + " length:3");
    const struct {
        std::string rest;
        std::string sha256;
        std::int64_t length;
    } cases[] = {
        {SignedFileFields("abc"), hash, 3},
        {"  length:3\tsha256:" + hash + " future:1", hash, 3}, // any order, other fields skipped
        {" sha256:" + hash, hash, -1},
        {" sha256:" + hash.substr(1) + " length:x3", "", -1}, // a short digest, a length that is no number
        {" sha256:" + std::string(64, 'G') + " length:-3", "", -1},
        {" length:1234567890123456789", "", -1}, // too long for a file
        {"", "", -1},
    };
    // Each field is judged by itself: a bad or absent hash reads as "", a bad or absent length as
    // -1, and a good one beside it still counts. The 19-digit length would fit in 64 bits but is
    // refused all the same.
    for (const auto& c : cases) {
        const SignedFile f = ReadSignedFileFields(c.rest);
        EXPECT_EQ(f.sha256, c.sha256) << c.rest;
        EXPECT_EQ(f.length, c.length) << c.rest;
    }

    test::TempDir dir;
    test::WriteFile(dir / "f", "abc");
    EXPECT_TRUE(FileIsSigned(dir / "f", {hash, 3}));
    EXPECT_FALSE(FileIsSigned(dir / "f", {hash, 2})) << "another length";
    EXPECT_FALSE(FileIsSigned(dir / "f", {Sha256Hex("abd"), 3})) << "other bytes";
    // -1 is what ReadSignedFileFields gives when no length was read, so a line with a hash alone
    // vouches for no file.
    EXPECT_FALSE(FileIsSigned(dir / "f", {hash, -1})) << "no length signed";
    EXPECT_FALSE(FileIsSigned(dir / "missing", {hash, 3}));
}
