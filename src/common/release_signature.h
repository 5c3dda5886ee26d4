#pragma once

#include "common/native_path.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Signed releases. A publisher signs the manifest (and companion setup
// replies) with an Ed25519 key; an installation that names the public key
// accepts only what that key signed. Keys travel as base64 text.
//
// The signature block is the very end of a signed text, after "[HTML_END]":
//   "[SIGNATURE]" BASE64-OF-64-BYTES "\r\n"
// and covers every byte before it. Readers that do not know it keep reading
// the text before it as they always did.
inline constexpr std::string_view kSignatureMarker = "[SIGNATURE]";

struct SigningKeyPair {
    std::string privateKey; // base64 of the 64-byte secret key
    std::string publicKey; // base64 of the 32-byte public key
};

SigningKeyPair GenerateSigningKeys();

// Appends the signature block, over every byte of `text`. False when the
// private key is not one, or when its stored public half is not the one
// its seed makes (nothing is signed with such a key).
[[nodiscard]] bool SignText(std::string& text, std::string_view privateKey);

// The public key (base64) of a private key, or empty when it is not one or
// its stored public half is not the one its seed makes.
std::string PublicKeyOf(std::string_view privateKey);

enum class SignatureCheck {
    Good,
    Missing, // no signature block at the end
    Bad, // a block that no given key signed, or not well formed
};

// Checks the block at the end of `text` against each of `publicKeys` (base64);
// `signedBytes` receives the text before the block (when there is a block).
// `signer` receives the index of the key that signed it.
[[nodiscard]] SignatureCheck CheckSignature(
    std::string_view text, const std::vector<std::string>& publicKeys, std::string_view& signedBytes, int& signer);

// Whether a base64 text is an Ed25519 public key.
bool IsPublicKey(std::string_view publicKey);

// SHA-256 as 64 lowercase hex digits: of bytes, and of a file (empty when it
// cannot be read).
std::string Sha256Hex(std::string_view bytes);

// SHA-256 taken piece by piece (a file as it is written or read).
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void Update(const char* data, std::size_t size);
    // The digest as 64 lowercase hex digits; nothing may be added after it.
    std::string FinalHex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The fields signed releases add to a file line, after the three that every
// reader reads: "sha256:" with the SHA-256 of the file's bytes and "length:"
// with their number. Readers of three fields ignore them.
struct SignedFile {
    std::string sha256; // 64 lowercase hex digits, or empty
    std::int64_t length = -1; // or -1 when the line names none
    // Both fields are there: what a signed line must carry.
    bool Complete() const { return sha256.size() == 64 && length >= 0; }
};
// " sha256:HEX length:N" for a file of these bytes (with the leading space).
std::string SignedFileFields(std::string_view bytes);
// Reads the fields after the third of a line; other fields are skipped.
SignedFile ReadSignedFileFields(std::string_view rest);
// Whether the file at `path` is the one signed: its length, then its SHA-256.
[[nodiscard]] bool FileIsSigned(const NativePath& path, const SignedFile& signedFile);

} // namespace vantor
