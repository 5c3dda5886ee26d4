#pragma once

#include "common/native_path.h"
#include "core/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// What an installation trusts in the releases its update server sends. With a
// public key configured ([UPDATE_PUBLIC_KEY]) a manifest is accepted only when
// it is signed by the trusted key (or by the next key a trusted release
// named), and when its [RELEASE_SERIAL] is above the last accepted one, or
// equal to it with the very bytes accepted then. The last serial, its signed
// bytes' SHA-256 and a rotated key are kept in the registry store, in a
// record of this installation and this configured key of its own
// (CurrentUser\Software\Vantor\Update\<digest of both>): no other
// installation, and no other key configured here, changes it. Companion
// setup replies are checked with the same keys, and their serials kept per
// companion id in the same record.
class ReleaseTrust {
    // What earlier accepted releases left in the registry store, as it
    // applies to the key configured now (a new configured key starts afresh).
    struct Stored {
        bool kept = false; // the store holds state for the configured key
        std::string configuredKey;
        std::string current; // the key trusted now
        std::string next; // a key a trusted release named, or empty
        std::string serial; // of the last accepted release, or empty
        std::string digest; // SHA-256 of that release's signed bytes
    };

public:
    // `configuredKey` empty: releases are not checked (as before keys existed).
    // `installation`: the installation folder's real path.
    // `minimumSerial`: the lowest serial accepted while none has been
    // ([MIN_RELEASE_SERIAL]), so a fresh installation refuses old releases.
    // `localRecord`: a file beside the installation that keeps
    // a copy of the record, so a lost registry store or a moved folder never
    // undoes what was accepted (a rotated key above all); empty: none.
    ReleaseTrust(std::string configuredKey, IRegistry* registry, const NativePath& installation = {},
        unsigned long long minimumSerial = 0, NativePath localRecord = {});

    bool Enabled() const { return !m_configuredKey.empty(); }

    // A manifest that Check found trustworthy, not yet remembered.
    class Release {
        friend class ReleaseTrust;
        Stored m_before, m_after;
    };
    // Checks a whole manifest reply: a release to remember once what it
    // brings is in place, or nothing, with `reason` saying why it was refused.
    // `installed`: the manifest the installation runs now (data/main.htm); its
    // serial, when any key signed it (a lost record may not know the key it
    // rotated to), is a floor beside the record.
    [[nodiscard]] std::optional<Release> Check(
        const std::string& reply, std::string& reason, std::string_view installed = {}) const;
    // Remembers an accepted release's serial, digest and keys. False when the
    // store could not be written: the caller then treats the release as refused.
    [[nodiscard]] bool Remember(const Release& release) const;
    // Check, then Remember.
    [[nodiscard]] bool Accept(const std::string& reply, std::string& reason);

    // A companion's setup reply that CheckCompanion found trustworthy.
    struct CompanionRelease {
        std::string id;
        unsigned long long serial = 0;
    };
    // Checks a setup reply asked for the companion `id`: signed by a trusted
    // key, naming that very [ID], and with a [RELEASE_SERIAL] not below the
    // last one this installation accepted for it, nor below the release the
    // installation has accepted (its record, `installed` as for Check, or
    // the minimum serial).
    [[nodiscard]] std::optional<CompanionRelease> CheckCompanion(
        const std::string& reply, const std::string& id, std::string& reason, std::string_view installed = {}) const;
    // Remembers the companion's serial once its package was found whole.
    [[nodiscard]] bool RememberCompanion(const CompanionRelease& release) const;

    // The keys a signature is accepted from now: the trusted key, and the next
    // one a trusted release named.
    std::vector<std::string> TrustedKeys() const;

    static constexpr const char* kKeyPath = "Software\\Vantor\\Update";

private:
    struct InstalledRelease {
        unsigned long long serial = 0;
        std::string digest; // SHA-256 of its signed bytes
    };
    // The release `installed` holds when it is signed (by any key).
    static std::optional<InstalledRelease> installedRelease(std::string_view installed);
    // The record as the registry store and the local record hold it: the
    // later of the two. `unreadable` is set when the local record is there
    // but cannot be read (nothing is then accepted).
    Stored load(bool* unreadable = nullptr) const;
    Stored loadRegistry() const;
    [[nodiscard]] bool loadLocal(Stored& stored) const;
    // Stores what differs from `before`: false when a value could not be written.
    [[nodiscard]] bool save(const Stored& before, const Stored& after) const;
    std::string companionKeyPath(const std::string& id) const;

    std::string m_configuredKey;
    IRegistry* m_registry;
    std::string m_keyPath; // this installation's and this key's record
    unsigned long long m_minimumSerial;
    NativePath m_localRecord;
};

} // namespace vantor
