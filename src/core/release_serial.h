#pragma once

#include <string>

namespace vantor {

// Release serials stay where every reader counts them exactly (the whole
// numbers of a double).
inline constexpr long long kMaxReleaseSerial = 1LL << 53;

// What a new release must follow of the one it replaces, read back from that
// release's manifest as it was published.
struct PublishedRelease {
    static constexpr long long kNoSerial = -1; // unsigned, or no release at all
    static constexpr long long kUnreadableSerial = -2; // a serial no reader counts exactly

    long long serial = kNoSerial;
    std::string nextKey; // the [NEXT_PUBLIC_KEY] it named, or empty
    std::string manifest; // its bytes

    static PublishedRelease FromManifest(std::string manifest);
    // Whether `publicKey` signed it or was named by it as the next key: the
    // installations that took it trust that key.
    bool Trusts(const std::string& publicKey) const;
};

// Why a new release cannot take a serial.
enum class SerialRefusal {
    None,
    // An unsigned release over a signed one would drop the serial the next
    // signed one grows from (installations would refuse every release up to it).
    SignedBefore,
    UnreadableBefore, // the previous release's serial cannot be read back
    NoneToFollow, // no serial given, and no signed release before to follow
    Exhausted, // no serial given, and the previous one is kMaxReleaseSerial
    NotAbove, // the serial given is not above the previous one
};

struct SerialChoice {
    SerialRefusal refusal = SerialRefusal::None;
    long long serial = -1; // the serial the new release takes (unsigned: as requested)
    // The previous release is signed, neither with the new release's key nor
    // naming it next: installations that trust only its key refuse the new one.
    bool untrustedKey = false;

    bool Taken() const { return refusal == SerialRefusal::None; }
};

// The serial a new release takes after `previous`. Serials only grow: each
// installation refuses a release below (or, with other bytes, equal to) the
// last it took. `signingKey`: the new release's private key (empty: it is
// not signed); `requested`: its serial, or -1 for the previous one's plus one.
[[nodiscard]] SerialChoice ChooseReleaseSerial(
    const PublishedRelease& previous, const std::string& signingKey, long long requested);

} // namespace vantor
