#include "filetools/content_scanner.h"

#include "common/native_path.h"
#include "core/charsets.h"
#include "filetools/leftovers.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace vantor {

namespace {

// Both buffers hold a whole file, a zero byte after it, and one byte spare.
constexpr std::size_t kBufferSize = static_cast<std::size_t>(CContentScanner::kMaxFileSize) + 2;

std::atomic<int> g_backupCounter {1};

// Files whose new contents wait for one sync together: each holds three
// handles, well inside the usual limit of 1024.
constexpr std::size_t kStagedFiles = 128;
// ... and at most this many bytes of originals kept for their backups.
constexpr std::size_t kStagedBytes = 64 << 20;

bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// 'A'..'Z' become 'a'..'z', every other byte stays: a loop the compiler
// turns into vector code. Right for UTF-8, where every byte below 0x80 is a
// character of its own.
void lowerBytes(const char* from, char* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        to[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
    }
}

// The same for GBK: the second byte of a double-byte character stays.
void lowerGbk(const char* from, char* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        if (isGbkLead(c) && i + 1 < n) {
            to[i] = from[i];
            to[i + 1] = from[i + 1];
            ++i;
            continue;
        }
        to[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
    }
}

std::string lowered(std::string_view text, bool gbk)
{
    std::string out(text.size(), '\0');
    (gbk ? lowerGbk : lowerBytes)(text.data(), out.data(), text.size());
    return out;
}

} // namespace

CContentScanner::CContentScanner()
    : m_file(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      m_search(std::make_unique_for_overwrite<char[]>(kBufferSize))
{
}

CContentScanner::~CContentScanner() { FinishRun(); }

bool CContentScanner::load(fs::InputFile& in)
{
    m_length = 0;
    const std::int64_t size = in.Size();
    if (size <= 0 || size > kMaxFileSize)
        return false;
    std::int64_t got = 0;
    while (got < size) {
        const std::int64_t n = in.Read(m_file.get() + got, static_cast<std::size_t>(size - got));
        if (n < 0)
            return false;
        if (n == 0)
            break; // the file shrank meanwhile: what it holds now
        got += n;
    }
    if (got == 0)
        return false;
    m_length = got;
    m_file[static_cast<std::size_t>(got)] = '\0';
    return true;
}

CContentScanner::Matches CContentScanner::findAll(std::string_view text, bool caseSensitive, bool firstOnly)
{
    Matches found;
    const auto length = static_cast<std::size_t>(m_length);
    // The search ends at the first zero byte.
    const void* zero = std::memchr(m_file.get(), '\0', length);
    const std::size_t end
        = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - m_file.get()) : length;
    found.utf8 = IsValidUtf8(std::string_view(m_file.get(), end));
    std::string needle = found.utf8 ? GbkToUtf8(text) : std::string(text);
    const char* hay = m_file.get();
    if (!caseSensitive) {
        (found.utf8 ? lowerBytes : lowerGbk)(m_file.get(), m_search.get(), end);
        hay = m_search.get();
        needle = lowered(needle, !found.utf8);
    }
    if (needle.empty() || needle.size() > end)
        return found;
    // A valid UTF-8 text only matches whole characters of a UTF-8 file; in
    // GBK the start must be a character's first byte, found by walking the
    // characters from the last boundary known.
    std::size_t boundary = 0;
    for (std::size_t from = 0; from + needle.size() <= end;) {
        const void* hit = memmem(hay + from, end - from, needle.data(), needle.size());
        if (hit == nullptr)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - hay);
        if (!found.utf8) {
            while (boundary < at)
                boundary += isGbkLead(static_cast<unsigned char>(hay[boundary])) && boundary + 1 < end ? 2 : 1;
            if (boundary != at) {
                from = at + 1;
                continue;
            }
        }
        found.at.emplace_back(at, needle.size());
        if (firstOnly)
            break;
        from = at + needle.size();
        boundary = from;
    }
    return found;
}

bool CContentScanner::ContainsText(const fs::Folder& folder, const std::string& name, const fs::EntryStatus& listed,
    std::string_view text, bool caseSensitive)
{
    fs::InputFile in;
    if (!in.OpenIn(folder, name) || !fs::SameEntry(listed, in.Status()) || !load(in))
        return false;
    return !findAll(text, caseSensitive, true).at.empty();
}

ActResult CContentScanner::ReplaceText(
    const ListedEntry& entry, std::string_view text, bool caseSensitive, std::string_view replacement)
{
    if (text.empty())
        return ActResult::Done;
    // Only a regular file is rewritten, through its folder's handle, and only
    // while it is the file that was listed and the user may write it.
    ReachedEntry at;
    fs::InputFile in;
    if (const ActResult opened = OpenListedFile(entry, at, in); opened != ActResult::Done)
        return opened == ActResult::Failed ? failed(Gbk("无法读取")) : opened;
    const fs::EntryStatus now = at.now;
    if (IsBackupName(at.name) || IsScratchName(at.name))
        return failed(Gbk("是替换时留下的备份或临时文件"));
    if (!at.folder.MayWrite(at.name))
        return failed(Gbk("没有写入权限"));
    // Another name of a file this run has replaced already: done once.
    if (m_inRun && m_doneFiles.contains({now.device, now.inode}))
        return ActResult::Done;
    if (!load(in))
        return failed(Gbk("无法读取"));
    in.Close();
    const Matches matches = findAll(text, caseSensitive, false);
    // The text is gone since the file was listed: nothing to replace.
    if (matches.at.empty())
        return ActResult::Changed;
    const std::string_view original(m_file.get(), static_cast<std::size_t>(m_length));

    // The new content whole, written at once.
    const std::string put = matches.utf8 ? GbkToUtf8(replacement) : std::string(replacement);
    std::string content;
    content.reserve(original.size() + matches.at.size() * put.size());
    std::size_t done = 0;
    for (const auto& [offset, size] : matches.at) {
        content.append(original.substr(done, offset - done));
        content.append(put);
        done = offset + size;
    }
    content.append(original.substr(done));

    const unsigned mode = now.mode & 0777;
    const bool keepsOwner = ::geteuid() == 0 || now.owner == ::geteuid();
    if (now.links > 1 || !keepsOwner) {
        // Every name of the file sees the new text; a copy of the old one,
        // on disk first, is the backup.
        bool ok = false;
        {
            const FolderWriteHold hold(at.folder.Handle());
            if (!writeBackup(at.folder, at.name, original, now))
                return failed(Gbk("无法建立备份文件"));
            ok = fs::RewriteInPlace(at.folder, at.name, now, content, original, mode);
        }
        m_doneFiles.insert({now.device, now.inode});
        if (m_inRun) {
            touched(std::move(at.folder));
        } else {
            at.folder.Sync();
            ClearLeftovers(at.folder.Handle());
        }
        return ok ? ActResult::Done : failed(Gbk("新内容无法写入"));
    }
    auto writer = std::make_unique<fs::AtomicFileWriter>(at.folder, at.name, mode);
    Staged staged {entry, std::move(at.folder), at.name, now, std::string(original), std::move(writer)};
    staged.writer->SetOwner(now.owner, now.group);
    if (!staged.writer->Write(content.data(), content.size()))
        return failed(Gbk("新内容无法写入"));
    m_doneFiles.insert({now.device, now.inode});
    if (!m_inRun) {
        const ActResult result = commit(staged, true);
        staged.folder.Sync();
        ClearLeftovers(staged.folder.Handle());
        return result;
    }
    m_stagedBytes += staged.original.size();
    m_staged.push_back(std::move(staged));
    if (m_staged.size() >= kStagedFiles || m_stagedBytes >= kStagedBytes)
        commitStaged();
    return ActResult::Done;
}

ActResult CContentScanner::failed(std::string reason)
{
    m_lastReason = std::move(reason);
    return ActResult::Failed;
}

ActResult CContentScanner::commit(Staged& s, bool syncData)
{
    // Still the file read, unchanged since: an edit made meanwhile is kept.
    const fs::EntryStatus current = s.folder.StatusOf(s.name);
    if (!fs::SameEntry(s.read, current) || current.changedNs != s.read.changedNs || current.size != s.read.size)
        return ActResult::Changed;
    // The original's own inode, under a second name, is the backup: it is
    // about to be replaced. Where the file system has no second names, or
    // where the original has set-id or sticky bits (a backup never keeps
    // them), a copy on disk.
    const bool specialBits = (s.read.mode & 07000) != 0;
    // The backup and the rename are in flight until the commit ends.
    const FolderWriteHold hold(s.folder.Handle());
    std::string linkedBackup;
    bool copied = false; // a copy stays as the backup whatever happens
    for (int attempt = 0; attempt < 1000 && linkedBackup.empty() && !copied; ++attempt) {
        const std::string name = MakeBackupName(s.name);
        if (!specialBits && s.folder.Link(s.name, name)) {
            const fs::EntryStatus linked = s.folder.StatusOf(name);
            if (linked.inode != s.read.inode || linked.device != s.read.device) {
                s.folder.Remove(name);
                return ActResult::Changed;
            }
            linkedBackup = name;
        } else if (specialBits || errno != EEXIST) {
            if (!writeBackup(s.folder, s.name, s.original, s.read))
                return failed(Gbk("无法建立备份文件"));
            copied = true;
        }
    }
    if (linkedBackup.empty() && !copied)
        return failed(Gbk("无法建立备份文件"));
    const bool ok = syncData ? s.writer->CommitKeepingFolder() : s.writer->CommitUnsynced();
    if (!ok && !linkedBackup.empty())
        s.folder.Remove(linkedBackup); // the original keeps its one name
    return ok ? ActResult::Done : failed(Gbk("新内容无法写入"));
}

void CContentScanner::touched(fs::Folder folder)
{
    const fs::EntryStatus status = folder.Status();
    m_touched.try_emplace({status.device, status.inode}, std::move(folder));
}

void CContentScanner::commitStaged()
{
    if (m_staged.empty())
        return;
    // One flush of the file system makes every new content durable before
    // any original is replaced (each backup is the original itself).
    const bool synced = m_staged.front().folder.SyncFileSystem();
    for (Staged& s : m_staged) {
        const ActResult result = synced ? commit(s, false) : failed(Gbk("新内容无法写入磁盘"));
        if (result != ActResult::Done)
            m_late.push_back({s.entry, result, result == ActResult::Failed ? m_lastReason : std::string()});
        s.writer.reset();
        touched(std::move(s.folder));
    }
    m_staged.clear();
    m_stagedBytes = 0;
}

void CContentScanner::BeginRun()
{
    FinishRun();
    m_inRun = true;
    m_late.clear();
}

std::vector<CContentScanner::LateResult> CContentScanner::FinishRun()
{
    commitStaged();
    // What killed runs left in the folders written goes once they are durable.
    for (auto& [id, folder] : m_touched) {
        folder.Sync();
        ClearLeftovers(folder.Handle());
    }
    m_touched.clear();
    m_doneFiles.clear();
    m_inRun = false;
    return std::exchange(m_late, {});
}

bool CContentScanner::writeBackup(
    const fs::Folder& folder, const std::string& name, std::string_view bytes, const fs::EntryStatus& original)
{
    // A name already taken (an earlier run's backup in the same second) is
    // never overwritten: the counter moves on.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string backup = MakeBackupName(name);
        fs::NewFile file;
        if (!file.Create(folder, backup, 0600)) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The backup is the original's: its owner and group, its permission
        // bits without the set-id ones.
        file.SetOwnerAndMode(original.owner, original.group, original.mode & 0777);
        if (file.Write(bytes.data(), bytes.size()) && file.Finish())
            return true;
        folder.Remove(backup);
        return false;
    }
    return false;
}

std::string MakeBackupName(const std::string& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, ".%04d%02d%02d%02d%02d%02d_%d.bak", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, g_backupCounter.fetch_add(1));
    return path + stamp;
}

bool IsScratchName(std::string_view name) { return name.size() == 10 && name.starts_with(".vt-"); }

bool IsBackupName(std::string_view name)
{
    // NAME.YYYYMMDDhhmmss_N.bak
    if (!name.ends_with(".bak"))
        return false;
    name.remove_suffix(4);
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string_view::npos || underscore + 1 == name.size() || underscore < 15)
        return false;
    for (char c : name.substr(underscore + 1))
        if (c < '0' || c > '9')
            return false;
    const std::string_view stamp = name.substr(underscore - 15, 15);
    if (stamp[0] != '.')
        return false;
    for (char c : stamp.substr(1))
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace vantor
