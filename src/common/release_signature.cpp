/*
 * Signs release texts with Ed25519 through libsodium, checks such signatures, and matches files
 * against a recorded SHA-256 and length. SignText appends a block that CheckSignature splits off
 * again and tries against a list of public keys. SignedFileFields writes the digest and length of
 * a file's bytes, ReadSignedFileFields parses them back, and FileIsSigned compares them with a
 * file on disk. The key and signature functions start libsodium first, while the digests are
 * computed by OpenSSL.
 */
#include "common/release_signature.h"

#include "common/file_io.h"
#include "common/file_system.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace vantor {

namespace {

void startSodium()
{
    // The static runs its initialiser once, even with several threads calling. If it throws, the
    // next call tries again. sodium_init returns 1 when the library is already running, so only a
    // negative result is a failure.
    static const bool started = [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not start");
        return true;
    }();
    (void)started;
}

std::string toBase64(const unsigned char* bytes, std::size_t size)
{
    // The encoded length counts the terminating NUL: 64 bytes need 88 characters plus one, so the
    // string starts at 89 and is cut to 88.
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

// Decodes exactly `size` bytes, ignoring no character: false otherwise.
bool fromBase64(std::string_view text, unsigned char* bytes, std::size_t size)
{
    std::size_t decoded = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first character it cannot use and still reports
    // success, so `end` must be compared with the end of the text. The `decoded` test turns away
    // input that is too short.
    return sodium_base642bin(
               bytes, size, text.data(), text.size(), nullptr, &decoded, &end, sodium_base64_VARIANT_ORIGINAL)
        == 0
        && decoded == size && end == text.data() + text.size();
}

std::string hex(const unsigned char* bytes, std::size_t size)
{
    // sodium_bin2hex also writes a NUL, hence the extra byte that is dropped afterwards.
    std::string text(size * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

// The secret key of a private key text, and its public key. The public half
// stored in the text must be the one its seed makes: a signature with a
// wrong half gives the secret away beside a right one.
bool readPrivateKey(std::string_view privateKey, std::array<unsigned char, crypto_sign_SECRETKEYBYTES>& secretKey,
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>* publicKey)
{
    startSodium();
    if (!fromBase64(privateKey, secretKey.data(), secretKey.size())) {
        // A failed decode may have left part of the key here. sodium_memzero is used because a
        // plain memset before a return may be optimised away.
        sodium_memzero(secretKey.data(), secretKey.size());
        return false;
    }
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> derivedPublic {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> derivedSecret {};
    // A libsodium secret key is the 32-byte seed followed by the 32-byte public key. This call
    // reads only the seed and rebuilds both halves, so comparing all 64 bytes below tests the
    // stored public half.
    crypto_sign_seed_keypair(derivedPublic.data(), derivedSecret.data(), secretKey.data());
    const bool matches = sodium_memcmp(derivedSecret.data(), secretKey.data(), secretKey.size()) == 0;
    sodium_memzero(derivedSecret.data(), derivedSecret.size());
    if (!matches) {
        sodium_memzero(secretKey.data(), secretKey.size());
        return false;
    }
    if (publicKey != nullptr)
        *publicKey = derivedPublic;
    return true;
}

} // namespace

SigningKeyPair GenerateSigningKeys()
{
    startSodium();
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey {};
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    SigningKeyPair pair {toBase64(secretKey.data(), secretKey.size()), toBase64(publicKey.data(), publicKey.size())};
    sodium_memzero(secretKey.data(), secretKey.size());
    return pair;
}

// On failure `text` is left unchanged. The signature is computed before the marker is appended, so
// it covers just the bytes the caller passed in.
bool SignText(std::string& text, std::string_view privateKey)
{
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey {};
    if (!readPrivateKey(privateKey, secretKey, nullptr))
        return false;
    std::array<unsigned char, crypto_sign_BYTES> signature {};
    crypto_sign_detached(
        signature.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(), secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    text += kSignatureMarker;
    text += toBase64(signature.data(), signature.size());
    text += "\r\n";
    return true;
}

std::string PublicKeyOf(std::string_view privateKey)
{
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey {};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey {};
    if (!readPrivateKey(privateKey, secretKey, &publicKey))
        return {};
    sodium_memzero(secretKey.data(), secretKey.size());
    return toBase64(publicKey.data(), publicKey.size());
}

// `signer` stays -1 unless the result is Good. `signedBytes` is a view into `text`, so it lives no
// longer than that text; it is also set when the result is Bad, and left untouched when it is
// Missing.
SignatureCheck CheckSignature(
    std::string_view text, const std::vector<std::string>& publicKeys, std::string_view& signedBytes, int& signer)
{
    startSodium();
    signer = -1;
    // The last marker counts, so an earlier one inside the text is part of what was signed. For
    // "abc[SIGNATURE]X" the signed bytes are "abc" and the encoded part is "X".
    const std::size_t block = text.rfind(kSignatureMarker);
    if (block == std::string_view::npos)
        return SignatureCheck::Missing;
    signedBytes = text.substr(0, block);
    std::string_view encoded = text.substr(block + kSignatureMarker.size());
    // The block is the very end: its line may end in CR LF, LF or nothing.
    if (encoded.ends_with("\r\n"))
        encoded.remove_suffix(2);
    else if (encoded.ends_with('\n'))
        encoded.remove_suffix(1);
    std::array<unsigned char, crypto_sign_BYTES> signature {};
    if (!fromBase64(encoded, signature.data(), signature.size()))
        return SignatureCheck::Bad;
    for (std::size_t k = 0; k < publicKeys.size(); ++k) {
        std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key {};
        // A key that does not decode is passed over without ending the search. It keeps its place
        // in the count, so `signer` indexes the caller's own list.
        if (!fromBase64(publicKeys[k], key.data(), key.size()))
            continue;
        if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(signedBytes.data()),
                signedBytes.size(), key.data())
            == 0) {
            signer = static_cast<int>(k);
            return SignatureCheck::Good;
        }
    }
    return SignatureCheck::Bad;
}

bool IsPublicKey(std::string_view publicKey)
{
    startSodium();
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key {};
    return fromBase64(publicKey, key.data(), key.size());
}

std::string Sha256Hex(std::string_view bytes)
{
    Sha256Stream sha;
    sha.Update(bytes.data(), bytes.size());
    return sha.FinalHex();
}

namespace {
constexpr std::string_view kSha256Prefix = "sha256:";
constexpr std::string_view kLengthPrefix = "length:";
} // namespace

// For the three bytes "abc" this gives " sha256:", 64 hex digits and " length:3".
std::string SignedFileFields(std::string_view bytes)
{
    return " " + std::string(kSha256Prefix) + Sha256Hex(bytes) + " " + std::string(kLengthPrefix)
        + std::to_string(bytes.size());
}

// Splits on whitespace and takes fields in any order. A malformed value is ignored, leaving the
// default or an earlier valid value, and a later valid duplicate replaces an earlier one. A line
// that lacks either field yields a result whose Complete() is false.
SignedFile ReadSignedFileFields(std::string_view rest)
{
    SignedFile file;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i])))
            ++i;
        const std::size_t start = i;
        while (i < rest.size() && !std::isspace(static_cast<unsigned char>(rest[i])))
            ++i;
        const std::string_view field = rest.substr(start, i - start);
        if (field.starts_with(kSha256Prefix)) {
            const std::string_view digits = field.substr(kSha256Prefix.size());
            // Uppercase digits are refused because FileIsSigned compares this text directly with
            // the lowercase output of FinalHex.
            if (digits.size() == 64 && digits.find_first_not_of("0123456789abcdef") == std::string_view::npos)
                file.sha256 = digits;
        } else if (field.starts_with(kLengthPrefix)) {
            const std::string_view digits = field.substr(kLengthPrefix.size());
            // Eighteen digits stay below the 64-bit maximum of about 9.2e18, so stoll cannot throw
            // for overflow; the digit test rules out a sign.
            if (!digits.empty() && digits.size() <= 18
                && digits.find_first_not_of("0123456789") == std::string_view::npos)
                file.length = std::stoll(std::string(digits));
        }
    }
    return file;
}

// OpenSSL's SHA-256 uses the processor's SHA instructions where it has them
// (several times the speed of a portable one, on the thread that receives a
// download's bytes).
struct Sha256Stream::State {
    State() : context(EVP_MD_CTX_new())
    {
        if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            std::abort(); // out of memory: no digest can be made
    }
    ~State() { EVP_MD_CTX_free(context); }
    // The destructor frees the context, so a copy would free it twice.
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    EVP_MD_CTX* context;
};

Sha256Stream::Sha256Stream() : m_state(std::make_unique<State>()) {}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Update(const char* data, std::size_t size)
{
    // An empty piece adds nothing to the digest, and its pointer may be null.
    if (size > 0)
        (void)EVP_DigestUpdate(m_state->context, data, size);
}

std::string Sha256Stream::FinalHex()
{
    std::array<unsigned char, 32> digest {};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context, digest.data(), &length) != 1 || length != digest.size())
        std::abort();
    return hex(digest.data(), digest.size());
}

bool FileIsSigned(const NativePath& path, const SignedFile& signedFile)
{
    fs::InputFile file;
    // The cheap tests come first: incomplete fields fail before the file is opened, and a wrong
    // size fails before a byte is read.
    if (!signedFile.Complete() || !file.Open(path) || file.Size() != signedFile.length)
        return false;
    Sha256Stream sha;
    std::string buffer(1 << 20, '\0');
    for (;;) {
        // Read in pieces of 1 MiB, so memory use does not grow with the file. A negative count is
        // a read error and 0 is the end.
        const std::int64_t got = file.Read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        sha.Update(buffer.data(), static_cast<std::size_t>(got));
    }
    return sha.FinalHex() == signedFile.sha256;
}

} // namespace vantor
