#include "core/release_trust.h"

#include "common/release_signature.h"
#include "core/registry_key.h"
#include "core/section_file.h"

#include <cstdlib>
#include <vector>

namespace vantor {

namespace {

bool wholeNumber(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

ReleaseTrust::ReleaseTrust(
    std::string configuredKey, IRegistry* registry, std::string installation, unsigned long long minimumSerial)
    : m_configuredKey(std::move(configuredKey)), m_registry(registry), m_minimumSerial(minimumSerial)
{
    // One record per installation and configured key.
    m_keyPath = std::string(kKeyPath) + "\\" + Sha256Hex(installation + '\n' + m_configuredKey).substr(0, 32);
}

ReleaseTrust::Stored ReleaseTrust::load() const
{
    Stored stored;
    bool own = false;
    if (m_registry != nullptr) {
        // This installation's record; before it exists, what the one record
        // of earlier versions holds for the same key (read, never written).
        for (const std::string& path : {m_keyPath, std::string(kKeyPath)}) {
            CRegistryKey key(*m_registry);
            key.SetRoot(RegistryRoot::CurrentUser);
            if (key.OpenKey(path, 0) == 0)
                continue;
            stored = {true, key.ReadString("ConfiguredKey", ""), key.ReadString("PublicKey", ""),
                key.ReadString("NextPublicKey", ""), key.ReadString("ReleaseSerial", ""),
                key.ReadString("ReleaseDigest", "")};
            own = path == m_keyPath;
            break;
        }
    }
    if (!stored.kept || stored.configuredKey != m_configuredKey)
        stored = {false, m_configuredKey, {}, {}, {}, {}};
    // Taken over from the old record: everything is written to our own.
    stored.kept = stored.kept && own;
    if (stored.current.empty())
        stored.current = m_configuredKey;
    return stored;
}

void ReleaseTrust::save(const Stored& before, const Stored& after) const
{
    if (m_registry == nullptr)
        return;
    CRegistryKey key(*m_registry);
    key.SetRoot(RegistryRoot::CurrentUser);
    if (key.OpenKey(m_keyPath, 1) == 0)
        return;
    const std::pair<const char*, std::string Stored::*> values[] = {{"ConfiguredKey", &Stored::configuredKey},
        {"PublicKey", &Stored::current}, {"NextPublicKey", &Stored::next}, {"ReleaseSerial", &Stored::serial},
        {"ReleaseDigest", &Stored::digest}};
    for (const auto& [name, field] : values)
        if (!before.kept || before.*field != after.*field)
            key.WriteString(name, after.*field);
}

std::vector<std::string> ReleaseTrust::TrustedKeys() const
{
    const Stored stored = load();
    std::vector<std::string> keys {stored.current};
    if (!stored.next.empty())
        keys.push_back(stored.next);
    return keys;
}

bool ReleaseTrust::Accept(const std::string& reply, std::string& reason)
{
    const Stored before = load();
    std::vector<std::string> keys {before.current};
    if (!before.next.empty())
        keys.push_back(before.next);

    std::string_view signedBytes;
    int signer = -1;
    switch (CheckSignature(reply, keys, signedBytes, signer)) {
    case SignatureCheck::Missing: reason = "the manifest is not signed"; return false;
    case SignatureCheck::Bad: reason = "the manifest's signature is not the publisher's"; return false;
    case SignatureCheck::Good: break;
    }
    if (signedBytes.find("[HTML_END]") == std::string_view::npos) {
        reason = "the signed manifest has no end marker";
        return false;
    }
    CSectionFile manifest;
    manifest.Reader().SetText(std::string(signedBytes));
    unsigned long long serial = 0;
    if (!wholeNumber(manifest.GetValue("[RELEASE_SERIAL]"), serial)) {
        reason = "the signed manifest has no release serial";
        return false;
    }
    unsigned long long last = 0;
    const bool haveLast = wholeNumber(before.serial, last);
    if (!haveLast && serial < m_minimumSerial) {
        reason = "release " + std::to_string(serial) + " is older than release " + std::to_string(m_minimumSerial)
            + ", the oldest this installation accepts";
        return false;
    }
    if (haveLast && serial < last) {
        reason = "release " + std::to_string(serial) + " is older than release " + std::to_string(last)
            + " installed before";
        return false;
    }
    // The same serial is the same release: its bytes, not others signed with it.
    const std::string digest = Sha256Hex(signedBytes);
    if (haveLast && serial == last && !before.digest.empty() && digest != before.digest) {
        reason = "release " + std::to_string(serial) + " is not the release of that number installed before";
        return false;
    }

    // Accepted: remember the serial and the keys. A release signed by the
    // next key makes it the only trusted one.
    Stored after = before;
    after.serial = std::to_string(serial);
    after.digest = digest;
    if (signer == 1) {
        after.current = before.next;
        after.next.clear();
    }
    const std::string named = manifest.GetValue("[NEXT_PUBLIC_KEY]");
    if (!named.empty() && named != after.current && IsPublicKey(named))
        after.next = named;
    save(before, after);
    return true;
}

} // namespace vantor
