#include "cleaner/junk_rules.h"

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

} // namespace

JunkRoots JunkRoots::FromEnvironment()
{
    JunkRoots r;
    const XdgFolders xdg = XdgFolders::FromEnvironment();
    r.home = xdg.home;
    r.dataHome = xdg.dataHome;
    r.cacheHome = xdg.cacheHome;
    const char* temp = std::getenv("VANTOR_JUNK_TEMP");
    const std::string list = temp != nullptr && *temp != '\0' ? temp : "/tmp/:/var/tmp/";
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {
            if (folder.back() != '/')
                folder.push_back('/');
            r.tempFolders.push_back(folder);
        }
        start = end + 1;
    }
    return r;
}

CJunkRules::CJunkRules(JunkRoots roots, unsigned user, std::int64_t now)
    : m_roots(std::move(roots)), m_user(user), m_now(now)
{
    m_prefixes = {m_roots.dataHome + "Trash/", m_roots.cacheHome, m_roots.home + ".thumbnails/"};
    for (const std::string& temp : m_roots.tempFolders)
        m_prefixes.push_back(temp);
    m_suffixRoots = {m_roots.home};
    for (const std::string& temp : m_roots.tempFolders)
        m_suffixRoots.push_back(temp);
}

bool CJunkRules::inTempFolder(const std::string& path) const
{
    for (const std::string& temp : m_roots.tempFolders)
        if (startsWith(path, temp))
            return true;
    return false;
}

bool CJunkRules::IsJunkFile(const std::string& path, const EntryInfo& info) const
{
    if (info.kind != fs::EntryKind::File && info.kind != fs::EntryKind::Link)
        return false;
    if (info.owner != m_user)
        return false;
    // Shared temporary files may belong to something still running.
    if (inTempFolder(path) && std::max(info.modified, info.changed) > m_now - kTempAgeSeconds)
        return false;
    for (const std::string& prefix : m_prefixes)
        if (startsWith(path, prefix))
            return true;
    if (hasJunkSuffix(path))
        for (const std::string& root : m_suffixRoots)
            if (startsWith(path, root))
                return true;
    return false;
}

bool CJunkRules::MayHoldJunk(const std::string& folder) const
{
    // Inside a place where a rule applies, or on the way to one.
    for (const std::vector<std::string>* roots : {&m_prefixes, &m_suffixRoots})
        for (const std::string& root : *roots)
            if (startsWith(folder, root) || startsWith(root, folder))
                return true;
    return false;
}

ScanRules CJunkRules::AsScanRules() const
{
    return {[this](const std::string& path, const EntryInfo& info) { return IsJunkFile(path, info); },
        [this](const std::string& folder) { return MayHoldJunk(folder); }};
}

StillListed CJunkRules::StillJunk() const
{
    return [this](const std::string& path, const EntryInfo& now) { return IsJunkFile(path, now); };
}

std::vector<std::string> CJunkRules::WalkRoots() const
{
    std::vector<std::string> all = m_suffixRoots;
    all.insert(all.end(), m_prefixes.begin(), m_prefixes.end());
    std::vector<std::string> roots;
    for (const std::string& r : all) {
        const bool inside = std::any_of(
            all.begin(), all.end(), [&](const std::string& other) { return other != r && startsWith(r, other); });
        if (!inside && std::find(roots.begin(), roots.end(), r) == roots.end())
            roots.push_back(r);
    }
    return roots;
}

std::string JunkScanStartText() { return Gbk("开始扫描垃圾文件..."); }

std::string JunkScanEndText(int filesSeen, int filesListed, std::int64_t bytes)
{
    return Gbk("扫描垃圾结束 总共") + std::to_string(filesSeen) + Gbk("个, 垃圾") + std::to_string(filesListed)
        + Gbk("个, 垃圾文件") + std::to_string(bytes) + Gbk("字节(") + std::to_string(bytes >> 20) + "M)";
}

} // namespace vantor
