#include "core/release_trust.h"

#include "common/release_signature.h"
#include "core/registry_key.h"
#include "core/section_file.h"

#include <cstdlib>
#include <vector>

namespace vantor {

namespace {

// The value after a marker in a manifest text.
std::string valueOf(std::string_view text, std::string_view marker)
{
    CSectionFile file;
    file.Reader().SetText(std::string(text));
    return file.GetValue(marker);
}

bool wholeNumber(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

std::string ReleaseTrust::read(const char* name) const
{
    if (m_registry == nullptr)
        return {};
    CRegistryKey key(*m_registry);
    key.SetRoot(RegistryRoot::CurrentUser);
    if (key.OpenKey(kKeyPath, 0) == 0)
        return {};
    return key.ReadString(name, "");
}

void ReleaseTrust::write(const char* name, const std::string& value) const
{
    if (m_registry == nullptr)
        return;
    CRegistryKey key(*m_registry);
    key.SetRoot(RegistryRoot::CurrentUser);
    if (key.OpenKey(kKeyPath, 1) != 0)
        key.WriteString(name, value);
}

std::vector<std::string> ReleaseTrust::TrustedKeys() const
{
    // What earlier releases taught belongs to the key configured then: a new
    // configured key starts afresh.
    const bool sameConfiguration = read("ConfiguredKey") == m_configuredKey;
    const std::string current = sameConfiguration && !read("PublicKey").empty() ? read("PublicKey") : m_configuredKey;
    const std::string next = sameConfiguration ? read("NextPublicKey") : std::string();
    std::vector<std::string> keys {current};
    if (!next.empty())
        keys.push_back(next);
    return keys;
}

bool ReleaseTrust::Accept(const std::string& reply, std::string& reason)
{
    const bool sameConfiguration = read("ConfiguredKey") == m_configuredKey;
    const std::vector<std::string> keys = TrustedKeys();
    const std::string current = keys[0];
    const std::string next = keys.size() > 1 ? keys[1] : std::string();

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
    unsigned long long serial = 0;
    if (!wholeNumber(valueOf(signedBytes, "[RELEASE_SERIAL]"), serial)) {
        reason = "the signed manifest has no release serial";
        return false;
    }
    unsigned long long last = 0;
    const std::string stored = sameConfiguration ? read("ReleaseSerial") : std::string();
    if (wholeNumber(stored, last) && serial < last) {
        reason = "release " + std::to_string(serial) + " is older than release " + std::to_string(last)
            + " installed before";
        return false;
    }

    // Accepted: remember the serial and the keys.
    write("ConfiguredKey", m_configuredKey);
    write("ReleaseSerial", std::to_string(serial));
    std::string trusted = signer == 1 ? next : current;
    std::string upcoming = signer == 1 ? std::string() : next;
    const std::string named = valueOf(signedBytes, "[NEXT_PUBLIC_KEY]");
    if (!named.empty() && named != trusted && IsPublicKey(named))
        upcoming = named;
    write("PublicKey", trusted);
    write("NextPublicKey", upcoming);
    return true;
}

} // namespace vantor
