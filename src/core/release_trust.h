#pragma once

#include "core/registry.h"

#include <string>
#include <vector>

namespace vantor {

// What an installation trusts in the releases its update server sends. With a
// public key configured ([UPDATE_PUBLIC_KEY]) a manifest is accepted only when
// it is signed by the trusted key (or by the next key a trusted release
// named), and when its [RELEASE_SERIAL] is not lower than the last accepted
// one. The last serial and a rotated key are kept in the registry store, under
// CurrentUser\Software\Vantor\Update.
class ReleaseTrust {
public:
    // `configuredKey` empty: releases are not checked (as before keys existed).
    ReleaseTrust(std::string configuredKey, IRegistry* registry)
        : m_configuredKey(std::move(configuredKey)), m_registry(registry)
    {
    }

    bool Enabled() const { return !m_configuredKey.empty(); }

    // Checks a whole manifest reply. On acceptance remembers its serial and a
    // next key it names; otherwise `reason` says why it was refused.
    bool Accept(const std::string& reply, std::string& reason);
    // The keys a signature is accepted from now: the trusted key, and the next
    // one a trusted release named. Companion setup replies are checked with them.
    std::vector<std::string> TrustedKeys() const;

    static constexpr const char* kKeyPath = "Software\\Vantor\\Update";

private:
    std::string read(const char* name) const;
    void write(const char* name, const std::string& value) const;

    std::string m_configuredKey;
    IRegistry* m_registry;
};

} // namespace vantor
