// Signed manifests and setup replies from a hostile server: the signature
// block read and checked, a manifest and a companion reply judged by an
// installation's trust (its store in the scratch folder), a setup reply's
// file line, and the signed fields of a file line. Parts are split at "\x01\x02": the reply, the
// installed manifest, then the store's text.
#include "common/release_signature.h"
#include "companions/companion.h"
#include "core/registry_store.h"
#include "core/release_trust.h"
#include "fuzz_support.h"

#include <string>
#include <vector>

namespace {

// A key pair made once: signatures of other keys are what the fuzzer brings.
const vantor::SigningKeyPair& keys()
{
    static const vantor::SigningKeyPair pair = vantor::GenerateSigningKeys();
    return pair;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantor;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string reply(fuzz::TakePart(rest));
    const std::string installed(fuzz::TakePart(rest));
    const std::string store(fuzz::TakePart(rest));

    std::string_view signedBytes;
    int signer = -1;
    // Every verdict will do here: what counts is that the checks survive the bytes.
    (void)CheckSignature(reply, {keys().publicKey}, signedBytes, signer);
    // A reply the fuzzer brings, signed for real: the checks past the signature.
    std::string signedReply = reply;
    if (SignText(signedReply, keys().privateKey))
        (void)CheckSignature(signedReply, {keys().publicKey}, signedBytes, signer);

    const std::string& scratch = fuzz::ScratchFolder();
    fuzz::WriteBytes(scratch + "registry.ini", store);
    RegistryStore registry(NativePath(scratch + "registry.ini"));
    ReleaseTrust trust(keys().publicKey, &registry, NativePath(scratch), 1);
    std::string reason;
    const std::string* const texts[] = {&reply, &signedReply};
    for (const std::string* text : texts) {
        if (const auto release = trust.Check(*text, reason, installed))
            (void)trust.Remember(*release);
        if (const auto companion = trust.CheckCompanion(*text, "ferrow", reason))
            (void)trust.RememberCompanion(*companion);
    }
    trust.TrustedKeys();
    (void)ReadCompanionManifest(reply, NativePath(scratch + "hub/"), NativePath(scratch + "programs/"));
    (void)ReadCompanionManifest(signedReply, NativePath(scratch + "hub/"), NativePath(scratch + "programs/"));
    ReadSignedFileFields(installed);
    fuzz::RequireNothingBeside(scratch);
    return 0;
}
