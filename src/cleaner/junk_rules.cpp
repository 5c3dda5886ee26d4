#include "cleaner/junk_rules.h"

#include "common/file_system.h"
#include "common/native_path.h"
#include "common/xdg_folders.h"
#include "core/charsets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace vantor {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool hasJunkSuffix(std::string_view path)
{
    static constexpr std::array<std::string_view, 5> kSuffixes = {".tmp", "._mp", ".gid", ".chk", ".old"};
    if (path.size() < 4)
        return false;
    std::string last(path.substr(path.size() - 4));
    for (char& c : last)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view s : kSuffixes)
        if (last == s)
            return true;
    return false;
}

// The first name below `root` in `path`: empty when the path is not below it
// or is the root itself.
std::string_view firstNameBelow(std::string_view path, std::string_view root)
{
    if (!startsWith(path, root))
        return {};
    const std::string_view rest = path.substr(root.size());
    return rest.substr(0, rest.find('/'));
}

// Programs whose folders in a cache or temporary folder hold what is no
// throw-away: an input method's user dictionary (phrases taught over years),
// a keyring, and the caches of browsers, which are theirs to clear (their
// programs may be running). A name counts with a leading dot, in any letter
// case and followed by a variant ("fcitx5", "google-chrome-beta", "keyring-Ab12").
bool sparedProgramFolder(std::string_view name)
{
    // Input methods, keyrings, browsers.
    static constexpr std::string_view kPrograms[]
        = {"ibus", "fcitx", "scim", "uim", "hime", "gcin", "mozc", "anthy", "kime", "nimf", "rime", "sunpinyin",
            "libpinyin", "sogou", "sogoupinyin", "sogoupy", "keyring", "keyrings", "gnome-keyring", "kwallet",
            "kwalletd", "ksecretd", "gnupg", "mozilla", "firefox", "librewolf", "waterfox", "thunderbird", "chromium",
            "google-chrome", "bravesoftware", "microsoft-edge", "opera", "vivaldi", "yandex-browser"};
    if (name.starts_with('.'))
        name.remove_prefix(1);
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view program : kPrograms) {
        if (!std::string_view(lower).starts_with(program))
            continue;
        if (lower.size() == program.size())
            return true;
        const char next = lower[program.size()];
        if (next == '-' || next == '_' || next == '.' || (next >= '0' && next <= '9'))
            return true;
    }
    return false;
}

// A lock file of the display server (".X0-lock") or of any program ("*.lock"):
// its program tells by it that it runs.
bool lockFileName(std::string_view name)
{
    return (name.starts_with(".X") && name.ends_with("-lock")) || name.ends_with(".lock");
}

// Folders that hold the system or every user's files, and any folder above
// the home (or, for a rule folder, the home itself), are never a cleaner's
// root. Folders are compared in their one spelling.
bool refusedRoot(const std::string& folder, const std::string& home, bool homeItself)
{
    static constexpr std::array<std::string_view, 4> kSystem = {"/", "/home/", "/usr/", "/etc/"};
    for (std::string_view s : kSystem)
        if (folder == s)
            return true;
    return !home.empty() && startsWith(home, folder) && (homeItself || folder != home);
}

} // namespace

JunkRoots JunkRoots::FromEnvironment()
{
    JunkRoots r;
    const XdgFolders xdg = XdgFolders::FromEnvironment();
    const NativePath accountHome = XdgFolders::AccountHomeFolder();
    // Each root on its own: one refused leaves the others. The rules keep
    // their folders as the bytes they compare.
    const auto keep = [&r, &xdg, &accountHome](const NativePath& folderPath, bool homeItself, bool usersOwn) {
        const std::string& folder = folderPath.Bytes();
        const std::string canonical = fs::CanonicalFolder(folderPath).Bytes();
        std::string_view reason;
        if (canonical.empty() || refusedRoot(canonical, xdg.home.Bytes(), homeItself))
            reason = kHoldsMoreThanTheUsers;
        else if (usersOwn)
            reason = XdgFolders::WhyNotTheUsers(NativePath(canonical), accountHome, homeItself);
        if (!reason.empty()) {
            r.refused.push_back({canonical.empty() ? folder : canonical, std::string(reason)});
            return std::string();
        }
        return canonical;
    };
    if (xdg.refusedHome)
        r.refused.push_back(
            {"HOME=" + xdg.refusedHome->Bytes(), "it names no existing folder of the user running the program"});
    else
        r.home = keep(xdg.home, false, true);
    // The default folders of a home refused go with it; ones named on their
    // own stay.
    const bool homeRefused = r.home.empty();
    if (!(homeRefused && xdg.dataHome == xdg.home / ".local/share/")) {
        // The data folder is judged itself too: its Trash lies one deeper.
        const bool data = !keep(xdg.dataHome, true, true).empty();
        const std::string trash = data ? keep(xdg.Trash(), true, true) : std::string();
        r.dataHome = trash.empty() ? std::string() : xdg.dataHome.Bytes();
    }
    // Refused or kept by where it leads, but named by its own last name (as
    // XdgFolders names it): a cache that is a link is never entered by the
    // walk, so its target (another folder of the home, say) is never taken
    // for it.
    if (!(homeRefused && xdg.cacheHome == xdg.home / ".cache/") && !keep(xdg.cacheHome, true, true).empty())
        r.cacheHome = xdg.cacheHome.Bytes();
    const char* temp = std::getenv("VANTOR_JUNK_TEMP");
    const std::string list = temp != nullptr && *temp != '\0' ? temp : "/tmp/:/var/tmp/";
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const NativePath folder(list.substr(start, end - start));
        if (!folder.empty() && folder.Bytes().front() == '/') {
            // A temporary folder's old files all go: never the home itself,
            // and one other than the shared ones only where it is the user's own.
            const std::string canonical = fs::CanonicalFolder(folder).Bytes();
            const std::string kept = keep(folder, true, canonical != "/tmp/" && canonical != "/var/tmp/");
            if (!kept.empty())
                r.tempFolders.push_back(kept);
        }
        start = end + 1;
    }
    return r;
}

std::string JunkRoots::RefusedText(std::string_view program) const
{
    std::string out;
    for (const Refused& r : refused)
        out += std::string(program) + ": " + EscapedName(r.folder) + " is not cleaned: " + r.reason + "\n";
    return out;
}

CJunkRules::CJunkRules(JunkRoots roots, unsigned user, std::int64_t now)
    : m_roots(std::move(roots)), m_user(user), m_now(now)
{
    // A root refused (empty) has no rule: an empty prefix would match all.
    if (!m_roots.dataHome.empty())
        m_prefixes.push_back(m_roots.dataHome + "Trash/");
    if (!m_roots.cacheHome.empty())
        m_prefixes.push_back(m_roots.cacheHome);
    if (!m_roots.home.empty()) {
        m_prefixes.push_back(m_roots.home + ".thumbnails/");
        m_suffixRoots = {m_roots.home};
    }
    for (const std::string& temp : m_roots.tempFolders)
        m_prefixes.push_back(temp);
    for (const std::string& temp : m_roots.tempFolders)
        m_suffixRoots.push_back(temp);
}

bool CJunkRules::nameRuleApplies(const std::string& path) const
{
    static constexpr std::array<std::string_view, 8> kVersionControl
        = {".git", ".svn", ".hg", ".bzr", "CVS", "_darcs", "RCS", "SCCS"};
    for (const std::string& root : m_suffixRoots) {
        if (!startsWith(path, root))
            continue;
        const bool home = root == m_roots.home;
        std::string_view rest = std::string_view(path).substr(root.size());
        bool clean = true;
        while (clean && !rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            // Hidden folders and files of the home are application state.
            if (home && part.starts_with('.'))
                clean = false;
            for (std::string_view vc : kVersionControl)
                if (slash != std::string_view::npos && part == vc)
                    clean = false;
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        if (clean)
            return true;
    }
    return false;
}

bool CJunkRules::inTempFolder(const std::string& path) const
{
    for (const std::string& temp : m_roots.tempFolders)
        if (startsWith(path, temp))
            return true;
    return false;
}

bool CJunkRules::spared(const std::string& path) const
{
    for (const std::string& temp : m_roots.tempFolders) {
        if (!startsWith(path, temp))
            continue;
        const std::size_t slash = path.rfind('/');
        if (lockFileName(std::string_view(path).substr(slash + 1)) || sparedProgramFolder(firstNameBelow(path, temp)))
            return true;
    }
    return !m_roots.cacheHome.empty() && sparedProgramFolder(firstNameBelow(path, m_roots.cacheHome));
}

std::shared_ptr<const FilesInUse> CJunkRules::filesInUseNow() const
{
    return std::make_shared<const FilesInUse>(FilesInUse::Read());
}

JunkMatch CJunkRules::Match(const std::string& path, const EntryInfo& info, const FilesInUse* inUse) const
{
    // Sockets and pipes (kind Other) are how running programs meet.
    if (info.kind != fs::EntryKind::File && info.kind != fs::EntryKind::Link)
        return JunkMatch::None;
    if (info.owner != m_user)
        return JunkMatch::None;
    // Shared temporary files may belong to something still running.
    if (inTempFolder(path) && std::max(info.modified, info.changed) > m_now - kTempAgeSeconds)
        return JunkMatch::None;
    if (spared(path))
        return JunkMatch::None;
    if (inUse != nullptr && info.kind == fs::EntryKind::File && inUse->Holds(info.device, info.inode))
        return JunkMatch::None;
    return pathRule(path);
}

JunkMatch CJunkRules::pathRule(const std::string& path) const
{
    for (const std::string& prefix : m_prefixes)
        if (startsWith(path, prefix))
            return JunkMatch::Folder;
    if (hasJunkSuffix(path) && nameRuleApplies(path))
        return JunkMatch::Name;
    return JunkMatch::None;
}

bool CJunkRules::MayHoldJunk(const std::string& folder) const
{
    // Inside a place where a rule applies, or on the way to one.
    for (const std::string& root : m_prefixes)
        if (startsWith(root, folder))
            return true;
    if (spared(folder))
        return false;
    for (const std::string& root : m_prefixes)
        if (startsWith(folder, root))
            return true;
    for (const std::string& root : m_suffixRoots)
        if (startsWith(root, folder) || (startsWith(folder, root) && nameRuleApplies(folder + "x")))
            return true;
    return false;
}

ScanRules CJunkRules::AsScanRules() const
{
    ScanRules rules {[this, inUse = filesInUseNow()](
                         const WalkedEntry& entry) { return IsJunkFile(entry.path, entry.info, inUse.get()); },
        [this](const std::string& folder) { return MayHoldJunk(folder); }};
    // Most files of a home fall under no rule by their paths: the walk needs
    // no status of theirs.
    rules.mayPass = [this](const std::string& path) { return pathRule(path) != JunkMatch::None; };
    // The home and the temporary folders may be reached through a link; a
    // rule folder (the Trash, the cache) that is a link is not walked.
    rules.followRootLink = [this](const std::string& root) {
        if (root == m_roots.home)
            return true;
        return std::find(m_roots.tempFolders.begin(), m_roots.tempFolders.end(), root) != m_roots.tempFolders.end();
    };
    return rules;
}

StillListed CJunkRules::StillJunk() const
{
    return [this, inUse = filesInUseNow()](
               const std::string& path, const EntryInfo& now) { return IsJunkFile(path, now, inUse.get()); };
}

std::vector<NativePath> CJunkRules::WalkRoots() const
{
    std::vector<std::string> all = m_suffixRoots;
    all.insert(all.end(), m_prefixes.begin(), m_prefixes.end());
    std::vector<NativePath> roots;
    for (const std::string& r : all) {
        const bool inside = std::any_of(
            all.begin(), all.end(), [&](const std::string& other) { return other != r && startsWith(r, other); });
        if (!inside && std::find(roots.begin(), roots.end(), NativePath(r)) == roots.end())
            roots.emplace_back(r);
    }
    return roots;
}

std::string LeftForReviewText(int files)
{
    if (files <= 0)
        return {};
    return Gbk("，") + std::to_string(files) + Gbk(" 个文件需在扫描窗口中确认");
}

std::string JunkScanStartText() { return Gbk("开始扫描垃圾文件..."); }

std::string JunkScanEndText(int filesSeen, int filesListed, std::int64_t bytes)
{
    return Gbk("扫描垃圾结束 总共") + std::to_string(filesSeen) + Gbk("个, 垃圾") + std::to_string(filesListed)
        + Gbk("个, 垃圾文件") + std::to_string(bytes) + Gbk("字节(") + std::to_string(bytes >> 20) + "M)";
}

} // namespace vantor
