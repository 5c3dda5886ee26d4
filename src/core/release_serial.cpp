/*
 * Reads the serial and next key out of an already published manifest and works out from them which
 * serial a new release may take. The result carries either a refusal, which callers check through
 * Taken() first, or a serial; for a signed release that serial is above the last one, and a flag
 * tells whether the signing key is one the last release vouches for.
 */
#include "core/release_serial.h"

#include "common/release_signature.h"
#include "core/main_htm_keys.h"
#include "core/section_file.h"
#include "core/text_utils.h"

#include <string_view>

namespace vantor {

PublishedRelease PublishedRelease::FromManifest(std::string manifest)
{
    PublishedRelease release;
    CSectionFile file;
    file.Reader().SetText(std::move(manifest));
    const std::string serial = file.GetValue(main_htm::ReleaseSerial.marker);
    release.nextKey = file.GetValue(main_htm::NextPublicKey.marker);
    release.manifest = file.Reader().TakeText();
    long long value = 0;
    if (!serial.empty())
        release.serial = ReadWholeNumber(serial, kMaxReleaseSerial, value) ? value : kUnreadableSerial;
    return release;
}

bool PublishedRelease::Trusts(const std::string& publicKey) const
{
    std::string_view signedBytes;
    int signer = -1;
    // An empty key is refused first, since it would equal the nextKey of a release that named
    // none.
    return !publicKey.empty()
        && (nextKey == publicKey || CheckSignature(manifest, {publicKey}, signedBytes, signer) == SignatureCheck::Good);
}

SerialChoice ChooseReleaseSerial(const PublishedRelease& previous, const std::string& signingKey, long long requested)
{
    const long long last = previous.serial;
    SerialChoice choice;
    choice.serial = requested;
    if (signingKey.empty()) {
        if (last != PublishedRelease::kNoSerial)
            choice.refusal = SerialRefusal::SignedBefore;
        return choice;
    }
    // Tested before the others because -2 is also below zero and would pass for no earlier
    // release.
    if (last == PublishedRelease::kUnreadableSerial)
        choice.refusal = SerialRefusal::UnreadableBefore;
    else if (requested < 0 && last < 0)
        choice.refusal = SerialRefusal::NoneToFollow;
    else if (requested < 0 && last >= kMaxReleaseSerial)
        choice.refusal = SerialRefusal::Exhausted;
    if (!choice.Taken())
        return choice;
    // With 7 before, no request gives 8, while a request for 7 is refused below.
    if (requested < 0)
        choice.serial = last + 1;
    if (choice.serial <= last) {
        choice.refusal = SerialRefusal::NotAbove;
        return choice;
    }
    choice.untrustedKey = last >= 0 && !previous.Trusts(PublicKeyOf(signingKey));
    return choice;
}

} // namespace vantor
