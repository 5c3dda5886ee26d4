#include "core/release_trust.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/release_signature.h"
#include "core/main_htm_keys.h"
#include "core/registry_key.h"
#include "core/section_file.h"
#include "core/setup_reply_keys.h"

#include <cstdlib>
#include <vector>

namespace vantor {

namespace {

// Accepts digits only, with no sign or blanks. Eighteen digits stay below 10^18, which fits 64
// bits, so strtoull cannot overflow. On failure `value` is left unchanged, which is why callers
// set it beforehand.
bool wholeNumber(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

ReleaseTrust::ReleaseTrust(std::string configuredKey, IRegistry* registry, const NativePath& installation,
    unsigned long long minimumSerial, NativePath localRecord)
    : m_configuredKey(std::move(configuredKey)),
      m_registry(registry),
      m_minimumSerial(minimumSerial),
      m_localRecord(std::move(localRecord))
{
    // One record per installation and configured key.
    m_keyPath = std::string(kKeyPath) + "\\" + Sha256Hex(installation.Bytes() + '\n' + m_configuredKey).substr(0, 32);
}

namespace {

// A field of the trust record: its marker in the installation's own copy
// and the name of its value in the registry store.
struct RecordField {
    std::string_view marker;
    const char* valueName;
};
constexpr RecordField kConfiguredKey {"[CONFIGURED_KEY]", "ConfiguredKey"};
constexpr RecordField kPublicKey {"[PUBLIC_KEY]", "PublicKey"};
constexpr RecordField kNextPublicKey {"[NEXT_PUBLIC_KEY]", "NextPublicKey"};
constexpr RecordField kReleaseSerial {"[RELEASE_SERIAL]", "ReleaseSerial"};
constexpr RecordField kReleaseDigest {"[RELEASE_DIGEST]", "ReleaseDigest"};
// The copy's last line: a copy without it was cut short.
constexpr std::string_view kRecordEnd = "[RECORD_END]";

} // namespace

bool ReleaseTrust::loadLocal(Stored& stored) const
{
    stored = {};
    if (m_localRecord.empty() || fs::KindOfLink(m_localRecord) == fs::EntryKind::Missing)
        return true;
    std::string text;
    fs::InputFile file;
    if (!file.Open(m_localRecord) || file.Size() > 64 * 1024 || !file.ReadAll(text))
        return false;
    if (text.find(kRecordEnd) == std::string::npos)
        return false; // cut short
    CSectionFile record;
    record.Reader().SetText(text);
    stored.kept = true;
    stored.configuredKey = record.GetValue(kConfiguredKey.marker);
    stored.current = record.GetValue(kPublicKey.marker);
    stored.next = record.GetValue(kNextPublicKey.marker);
    stored.serial = record.GetValue(kReleaseSerial.marker);
    stored.digest = record.GetValue(kReleaseDigest.marker);
    unsigned long long serial = 0;
    return !stored.configuredKey.empty() && wholeNumber(stored.serial, serial);
}

ReleaseTrust::Stored ReleaseTrust::load(bool* unreadable) const
{
    Stored stored = loadRegistry();
    Stored local;
    const bool readable = loadLocal(local);
    if (unreadable != nullptr)
        *unreadable = !readable;
    // The later release of the two records wins: one of them may have been
    // lost or be older (the store of another account, a folder moved).
    unsigned long long ours = 0;
    unsigned long long theirs = 0;
    if (readable && local.kept && local.configuredKey == m_configuredKey && wholeNumber(local.serial, theirs)
        && (!wholeNumber(stored.serial, ours) || theirs > ours)) {
        local.kept = stored.kept; // what the store holds is written anew
        if (local.current.empty())
            local.current = m_configuredKey;
        return local;
    }
    return stored;
}

ReleaseTrust::Stored ReleaseTrust::loadRegistry() const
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
            stored = {true, key.ReadString(kConfiguredKey.valueName, ""), key.ReadString(kPublicKey.valueName, ""),
                key.ReadString(kNextPublicKey.valueName, ""), key.ReadString(kReleaseSerial.valueName, ""),
                key.ReadString(kReleaseDigest.valueName, "")};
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

bool ReleaseTrust::save(const Stored& before, const Stored& after) const
{
    if (!m_localRecord.empty()) {
        // The copy beside the installation first: a release is remembered
        // in both places or taken as refused.
        const std::pair<const RecordField*, const std::string*> copy[]
            = {{&kConfiguredKey, &after.configuredKey}, {&kPublicKey, &after.current}, {&kNextPublicKey, &after.next},
                {&kReleaseSerial, &after.serial}, {&kReleaseDigest, &after.digest}};
        std::string text;
        for (const auto& [field, value] : copy)
            text += KeyLines(field->marker, *value);
        text += MarkerLine(kRecordEnd);
        // Written only when it changes: a run that accepts the release it
        // runs already writes nothing.
        std::string present;
        fs::InputFile file;
        if (file.Open(m_localRecord) && file.Size() == static_cast<std::int64_t>(text.size()))
            (void)file.ReadAll(present); // unread: written anew
        if (present != text) {
            fs::AtomicFileWriter writer(m_localRecord, 0644);
            if (!writer.IsOpen() || !writer.Write(text.data(), text.size()) || !writer.Commit())
                return false;
        }
    }
    if (m_registry == nullptr)
        return true;
    // What changed, in one write of the store (a store that writes value by
    // value gets the serial last: cut short, it never holds a serial beside
    // the digest of another release).
    const std::pair<const char*, std::string Stored::*> fields[] = {{kConfiguredKey.valueName, &Stored::configuredKey},
        {kReleaseDigest.valueName, &Stored::digest}, {kPublicKey.valueName, &Stored::current},
        {kNextPublicKey.valueName, &Stored::next}, {kReleaseSerial.valueName, &Stored::serial}};
    std::vector<std::pair<std::string, RegistryValue>> values;
    for (const auto& [name, field] : fields) {
        if (before.kept && before.*field == after.*field)
            continue;
        if ((after.*field).size() > CRegistryKey::kMaxValueBytes)
            return false;
        values.emplace_back(name, RegistryValue {RegistryValueType::String, after.*field});
    }
    if (values.empty())
        return true;
    CRegistryKey key(*m_registry);
    key.SetRoot(RegistryRoot::CurrentUser);
    return key.OpenKey(m_keyPath, 1) != 0 && m_registry->SetValues(RegistryRoot::CurrentUser, m_keyPath, values);
}

std::vector<std::string> ReleaseTrust::TrustedKeys() const
{
    const Stored stored = load();
    std::vector<std::string> keys {stored.current};
    if (!stored.next.empty())
        keys.push_back(stored.next);
    return keys;
}

std::optional<ReleaseTrust::InstalledRelease> ReleaseTrust::installedRelease(std::string_view installed)
{
    if (installed.empty())
        return std::nullopt;
    // Any signature will do: the installation wrote this file itself, and
    // the key that signed it may be one a lost record no longer names.
    std::string_view installedBytes;
    int installedSigner = -1;
    if (CheckSignature(installed, {}, installedBytes, installedSigner) == SignatureCheck::Missing)
        return std::nullopt;
    CSectionFile current;
    current.Reader().SetText(std::string(installedBytes));
    InstalledRelease release;
    if (!wholeNumber(current.GetValue(main_htm::ReleaseSerial.marker), release.serial))
        return std::nullopt;
    release.digest = Sha256Hex(installedBytes);
    return release;
}

std::optional<ReleaseTrust::Release> ReleaseTrust::Check(
    const std::string& reply, std::string& reason, std::string_view installed) const
{
    bool unreadable = false;
    const Stored before = load(&unreadable);
    if (unreadable) {
        reason = "the installation's own trust record (" + m_localRecord.Display() + ") cannot be read";
        return std::nullopt;
    }
    std::vector<std::string> keys {before.current};
    if (!before.next.empty())
        keys.push_back(before.next);

    std::string_view signedBytes;
    int signer = -1;
    switch (CheckSignature(reply, keys, signedBytes, signer)) {
    case SignatureCheck::Missing: reason = "the manifest is not signed"; return std::nullopt;
    case SignatureCheck::Bad: reason = "the manifest's signature is not the publisher's"; return std::nullopt;
    case SignatureCheck::Good: break;
    }
    if (signedBytes.find(main_htm::HtmlEnd) == std::string_view::npos) {
        reason = "the signed manifest has no end marker";
        return std::nullopt;
    }
    CSectionFile manifest;
    manifest.Reader().SetText(std::string(signedBytes));
    unsigned long long serial = 0;
    if (!wholeNumber(manifest.GetValue(main_htm::ReleaseSerial.marker), serial)) {
        reason = "the signed manifest has no release serial";
        return std::nullopt;
    }
    unsigned long long last = 0;
    bool haveLast = wholeNumber(before.serial, last);
    std::string lastDigest = before.digest;
    // The release the installation runs now, when a trusted key signed it, is
    // a floor as well: a lost, unreadable or broken record never lets an
    // older release in.
    if (const auto floor = installedRelease(installed); floor && (!haveLast || floor->serial > last)) {
        last = floor->serial;
        lastDigest = floor->digest;
        haveLast = true;
    }
    if (!haveLast && serial < m_minimumSerial) {
        reason = "release " + std::to_string(serial) + " is older than release " + std::to_string(m_minimumSerial)
            + ", the oldest this installation accepts";
        return std::nullopt;
    }
    if (haveLast && serial < last) {
        reason = "release " + std::to_string(serial) + " is older than release " + std::to_string(last)
            + " installed before";
        return std::nullopt;
    }
    // The same serial is the same release: its bytes, not others signed with it.
    const std::string digest = Sha256Hex(signedBytes);
    if (haveLast && serial == last && !lastDigest.empty() && digest != lastDigest) {
        reason = "release " + std::to_string(serial) + " is not the release of that number installed before";
        return std::nullopt;
    }

    // Accepted: what to remember. A release signed by the next key makes it
    // the only trusted one.
    Release release;
    release.m_before = before;
    Stored& after = release.m_after;
    after = before;
    after.serial = std::to_string(serial);
    after.digest = digest;
    if (signer == 1) {
        after.current = before.next;
        after.next.clear();
    }
    const std::string named = manifest.GetValue(main_htm::NextPublicKey.marker);
    if (!named.empty() && named != after.current && IsPublicKey(named))
        after.next = named;
    return release;
}

bool ReleaseTrust::Remember(const Release& release) const { return save(release.m_before, release.m_after); }

// Calls Check without an installed manifest, so only the record and the configured minimum set the
// floor.
bool ReleaseTrust::Accept(const std::string& reply, std::string& reason)
{
    const std::optional<Release> release = Check(reply, reason);
    if (!release)
        return false;
    if (!Remember(*release)) {
        reason = "the accepted release could not be recorded in the registry store";
        return false;
    }
    return true;
}

// The path lies below this installation's record, so another installation or configured key has
// companion serials of its own.
std::string ReleaseTrust::companionKeyPath(const std::string& id) const
{
    // Ids are plain names; the digest keeps any other from naming another key.
    return m_keyPath + "\\Companions\\" + Sha256Hex(id).substr(0, 32);
}

std::optional<ReleaseTrust::CompanionRelease> ReleaseTrust::CheckCompanion(
    const std::string& reply, const std::string& id, std::string& reason, std::string_view installed) const
{
    std::string_view signedBytes;
    int signer = -1;
    switch (CheckSignature(reply, TrustedKeys(), signedBytes, signer)) {
    case SignatureCheck::Missing: reason = "the setup reply is not signed"; return std::nullopt;
    case SignatureCheck::Bad: reason = "the setup reply's signature is not the publisher's"; return std::nullopt;
    case SignatureCheck::Good: break;
    }
    CSectionFile file;
    file.Reader().SetText(std::string(signedBytes));
    if (file.GetValue(setup_reply::Id.marker) != id) {
        reason = "the setup reply was signed for another program than " + id;
        return std::nullopt;
    }
    CompanionRelease release {id, 0};
    if (!wholeNumber(file.GetValue(setup_reply::ReleaseSerial.marker), release.serial)) {
        reason = "the setup reply has no release serial";
        return std::nullopt;
    }
    // Never older than the release the installation has accepted (its
    // record, the manifest it runs, or the oldest it accepts at all): a
    // reply signed for an old release may carry an old, faulty program.
    bool unreadable = false;
    const Stored stored = load(&unreadable);
    if (unreadable) {
        reason = "the installation's own trust record (" + m_localRecord.Display() + ") cannot be read";
        return std::nullopt;
    }
    unsigned long long accepted = m_minimumSerial;
    if (unsigned long long recorded = 0; wholeNumber(stored.serial, recorded))
        accepted = std::max(accepted, recorded);
    if (const auto floor = installedRelease(installed))
        accepted = std::max(accepted, floor->serial);
    if (release.serial < accepted) {
        reason = "the setup reply's release " + std::to_string(release.serial) + " of " + id + " is older than release "
            + std::to_string(accepted) + " this installation has accepted";
        return std::nullopt;
    }
    if (m_registry != nullptr) {
        CRegistryKey key(*m_registry);
        key.SetRoot(RegistryRoot::CurrentUser);
        unsigned long long last = 0;
        if (key.OpenKey(companionKeyPath(id), 0) != 0 && wholeNumber(key.ReadString(kReleaseSerial.valueName, ""), last)
            && release.serial < last) {
            reason = "the setup reply's release " + std::to_string(release.serial) + " of " + id
                + " is older than release " + std::to_string(last) + " installed before";
            return std::nullopt;
        }
    }
    return release;
}

bool ReleaseTrust::RememberCompanion(const CompanionRelease& release) const
{
    if (m_registry == nullptr)
        return true;
    CRegistryKey key(*m_registry);
    key.SetRoot(RegistryRoot::CurrentUser);
    return key.OpenKey(companionKeyPath(release.id), 1) != 0
        && key.WriteString(kReleaseSerial.valueName, std::to_string(release.serial)) != 0;
}

} // namespace vantor
