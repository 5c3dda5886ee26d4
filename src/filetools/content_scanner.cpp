#include "filetools/content_scanner.h"

#include "common/native_path.h"
#include "common/processors.h"
#include "core/charsets.h"
#include "filetools/leftovers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace vantor {

namespace {

// Both buffers hold a whole file, a zero byte after it, and one byte spare.
constexpr std::size_t kBufferSize = static_cast<std::size_t>(CContentScanner::kMaxFileSize) + 2;

std::atomic<int> g_backupCounter {1};

// Files whose new contents wait for one sync together: each holds one
// handle (its folder's is the run's one for the folder), so half the
// handles the process may still open as a run begins, at least 128.
std::size_t stagedFilesAllowed()
{
    constexpr std::size_t kLeast = 128;
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return kLeast;
    const std::size_t most = limit.rlim_cur == RLIM_INFINITY ? 4096 : static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t open = fs::ListFolder(NativePath("/proc/self/fd/")).size();
    return std::clamp<std::size_t>(most > open ? (most - open) / 2 : 0, kLeast, 4096);
}
// ... and at most this many bytes of originals kept for their backups.
constexpr std::size_t kStagedBytes = 64 << 20;

bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// 'A'..'Z' become 'a'..'z', every other byte stays: 16 bytes at a time in
// vector registers, the rest one by one. Right for UTF-8, where every byte
// below 0x80 is a character of its own.
void lowerBytes(const char* from, char* to, std::size_t n)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + sizeof(Bytes) <= n; i += sizeof(Bytes)) {
        Bytes v;
        std::memcpy(&v, from + i, sizeof v);
        const auto upper = reinterpret_cast<Bytes>(static_cast<Bytes>(v - 'A') < 26); // all ones or zero
        v += upper & 0x20;
        std::memcpy(to + i, &v, sizeof v);
    }
    for (; i < n; ++i) {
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

// A file is first only looked through for the forms its text takes in
// either encoding, every ASCII letter lowered in the case-insensitive mode:
// a match in the file's own encoding is always one of these, so a file
// without any is settled. The pieces read are small enough to stay in the
// processor's cache between the copy and the search.
constexpr std::size_t kPiece = 64 * 1024;
// A file this large is looked through by several threads, each reading a
// part of its own of at least this many bytes.
constexpr std::int64_t kPart = 128 * 1024;
// At most this many threads read one file (the caller's included).
constexpr unsigned kMaxReaders = 4;

struct Forms {
    std::string text[2];
    int count = 0;
    bool fold = false;
    std::size_t longest = 0;
};

Forms makeForms(std::string_view text, bool caseSensitive)
{
    Forms f;
    f.fold = !caseSensitive;
    for (std::string form : {std::string(text), GbkToUtf8(text)}) {
        if (f.fold)
            form = lowered(form, false);
        if (form.empty() || (f.count == 1 && form == f.text[0]))
            continue;
        f.longest = std::max(f.longest, form.size());
        f.text[f.count++] = std::move(form);
    }
    return f;
}

// The forms of a text, made once for as long as the same text is asked for:
// every file of a walk asks for the same one.
const Forms& formsOf(std::string_view text, bool caseSensitive)
{
    thread_local struct {
        bool made = false;
        bool caseSensitive = false;
        std::string text;
        Forms forms;
    } last;
    if (!last.made || last.caseSensitive != caseSensitive || last.text != text) {
        last.forms = makeForms(text, caseSensitive);
        last.text = text;
        last.caseSensitive = caseSensitive;
        last.made = true;
    }
    return last.forms;
}

// Whether `n` bytes hold any of the forms; `folded` takes them lowered in
// the case-insensitive mode.
bool holdsAForm(const char* bytes, std::size_t n, const Forms& forms, char* folded)
{
    if (forms.fold) {
        lowerBytes(bytes, folded, n);
        bytes = folded;
    }
    for (int i = 0; i < forms.count; ++i)
        if (memmem(bytes, n, forms.text[i].data(), forms.text[i].size()) != nullptr)
            return true;
    return false;
}

// Whether the bytes of `in` from `from` to `to` (a match starting there
// may reach past `to`) hold any of the forms; `found` set by any reader
// ends the others' reading early.
bool partMayContain(
    const fs::InputFile& in, std::int64_t from, std::int64_t to, const Forms& forms, const std::atomic<bool>& found)
{
    if (forms.count == 0)
        return false;
    const std::size_t keep = forms.longest - 1; // the end of a piece, kept for a match across pieces
    thread_local std::vector<char> piece;
    thread_local std::vector<char> folded;
    piece.resize(kPiece + keep);
    if (forms.fold)
        folded.resize(kPiece + keep);
    const std::int64_t end = std::min(in.Size(), to + static_cast<std::int64_t>(keep));
    std::size_t have = 0;
    for (std::int64_t at = from; at < end && !found.load(std::memory_order_relaxed);) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kPiece, end - at));
        const std::int64_t got = in.ReadAt(piece.data() + have, want, at);
        if (got <= 0)
            break;
        const std::size_t length = have + static_cast<std::size_t>(got);
        if (holdsAForm(piece.data(), length, forms, folded.data()))
            return true;
        if (static_cast<std::size_t>(got) < want)
            break; // the file shrank meanwhile
        at += got;
        have = std::min(keep, length);
        std::memmove(piece.data(), piece.data() + length - have, have);
    }
    return false;
}

} // namespace

// Threads that look through parts of one file while the caller looks
// through the first; they wait for the next file in between.
class CContentScanner::Readers {
public:
    explicit Readers(unsigned helpers)
    {
        for (unsigned i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    ~Readers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    unsigned Count() const { return static_cast<unsigned>(m_threads.size()) + 1; }

    // Runs job(0) .. job(parts - 1), the caller taking its share, and
    // returns once every part is done.
    void Run(unsigned parts, const std::function<void(unsigned)>& job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_job = &job;
            m_parts = parts;
            m_next = 0;
            m_left = parts;
            ++m_round;
        }
        m_wake.notify_all();
        std::unique_lock lock(m_mutex);
        work(lock);
        m_done.wait(lock, [this] { return m_left == 0; });
        m_job = nullptr;
    }

private:
    // Takes parts while there are any; called with the lock held.
    void work(std::unique_lock<std::mutex>& lock)
    {
        while (m_job != nullptr && m_next < m_parts) {
            const unsigned part = m_next++;
            const std::function<void(unsigned)>& job = *m_job;
            lock.unlock();
            job(part);
            lock.lock();
            if (--m_left == 0)
                m_done.notify_all();
        }
    }
    void serve()
    {
        std::unique_lock lock(m_mutex);
        std::uint64_t seen = 0;
        for (;;) {
            m_wake.wait(lock, [&] { return m_quit || m_round != seen; });
            if (m_quit)
                return;
            seen = m_round;
            work(lock);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(unsigned)>* m_job = nullptr;
    unsigned m_parts = 0;
    unsigned m_next = 0;
    unsigned m_left = 0;
    std::uint64_t m_round = 0;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};

CContentScanner::CContentScanner()
    : m_file(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      m_search(std::make_unique_for_overwrite<char[]>(kBufferSize))
{
}

CContentScanner::~CContentScanner() { FinishRun(); }

bool CContentScanner::mayContain(const fs::InputFile& in, std::string_view text, bool caseSensitive)
{
    const Forms& forms = formsOf(text, caseSensitive);
    const std::int64_t size = in.Size();
    std::atomic<bool> found {false};
    unsigned parts = static_cast<unsigned>(std::min<std::int64_t>(kMaxReaders, size / kPart));
    if (parts > 1 && m_readers == nullptr) {
        const unsigned cores = UsableProcessors();
        if (cores > 1)
            m_readers = std::make_unique<Readers>(std::min(cores, kMaxReaders) - 1);
    }
    parts = m_readers != nullptr ? std::min(parts, m_readers->Count()) : 1;
    if (parts <= 1)
        return partMayContain(in, 0, size, forms, found);
    // Parts of whole pieces, the last taking the rest.
    const std::int64_t step = (size / parts + kPiece - 1) / kPiece * kPiece;
    m_readers->Run(parts, [&](unsigned part) {
        const std::int64_t from = step * part;
        const std::int64_t to = part + 1 == parts ? size : std::min(size, from + step);
        if (from < to && partMayContain(in, from, to, forms, found))
            found.store(true, std::memory_order_relaxed);
    });
    return found.load();
}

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
    if (!in.OpenIn(folder, name) || !fs::SameEntry(listed, in.OpenedStatus()) || in.Size() <= 0
        || in.Size() > kMaxFileSize)
        return false;
    // Only a file that may hold the text is searched as its encoding says:
    // a small one read whole at once (it stays in the cache), a larger one
    // looked through first and read whole only then.
    if (in.Size() <= kPart) {
        if (!load(in)
            || !holdsAForm(
                m_file.get(), static_cast<std::size_t>(m_length), formsOf(text, caseSensitive), m_search.get()))
            return false;
    } else if (!mayContain(in, text, caseSensitive) || !load(in)) {
        return false;
    }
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
            if (touched(at.folder) == m_touched.end())
                (void)at.folder.Sync(); // the file itself is synced; its name is as old as the file
        } else {
            (void)at.folder.Sync(); // the file itself is synced; its name is as old as the file
            ClearLeftovers(at.folder.Handle());
        }
        return ok ? ActResult::Done : failed(Gbk("新内容无法写入"));
    }
    Staged staged {entry, {}, nullptr, 0, at.name, now, std::string(original), nullptr};
    // In a run, the folder reached anew is the same folder as the run's
    // handle of it, which the new content's writer borrows.
    if (const auto held = m_inRun ? touched(at.folder) : m_touched.end(); held != m_touched.end()) {
        staged.shared = &held->second;
        staged.device = held->first.first;
        staged.writer = std::make_unique<fs::AtomicFileWriter>(
            held->second, at.name, mode, fs::AtomicFileWriter::BorrowedFolder {});
    } else {
        staged.own = std::move(at.folder);
        staged.device = now.device;
        staged.writer = std::make_unique<fs::AtomicFileWriter>(staged.own, at.name, mode);
    }
    staged.writer->SetOwner(now.owner, now.group);
    if (!staged.writer->Write(content.data(), content.size()))
        return failed(Gbk("新内容无法写入"));
    m_doneFiles.insert({now.device, now.inode});
    if (!m_inRun) {
        const ActResult result = commit(staged, true);
        (void)staged.own.Sync(); // the renamed file is there; a crash may bring back the old one
        ClearLeftovers(staged.own.Handle());
        return result;
    }
    m_stagedBytes += staged.original.size();
    m_staged.push_back(std::move(staged));
    if (m_staged.size() >= m_stagedLimit || m_stagedBytes >= kStagedBytes)
        commitStaged();
    return ActResult::Done;
}

ActResult CContentScanner::failed(std::string reason)
{
    m_lastReason = std::move(reason);
    return ActResult::Failed;
}

ActResult CContentScanner::commit(Staged& s, bool syncData, bool held)
{
    // Still the file read, unchanged since: an edit made meanwhile is kept.
    const fs::EntryStatus current = s.folder().StatusOf(s.name);
    if (!fs::SameEntry(s.read, current) || current.changedNs != s.read.changedNs || current.size != s.read.size)
        return ActResult::Changed;
    // The original's own inode, under a second name, is the backup: it is
    // about to be replaced. Where the file system has no second names, or
    // where the original has set-id or sticky bits (a backup never keeps
    // them), a copy on disk.
    const bool specialBits = (s.read.mode & 07000) != 0;
    // The backup and the rename are in flight until the commit ends.
    std::optional<FolderWriteHold> hold;
    if (!held)
        hold.emplace(s.folder().Handle());
    std::string linkedBackup;
    bool copied = false; // a copy stays as the backup whatever happens
    for (int attempt = 0; attempt < 1000 && linkedBackup.empty() && !copied; ++attempt) {
        const std::string name = MakeBackupName(s.name);
        if (!specialBits && s.folder().Link(s.name, name)) {
            const fs::EntryStatus linked = s.folder().StatusOf(name);
            if (linked.inode != s.read.inode || linked.device != s.read.device) {
                (void)s.folder().Remove(name); // a leftover link is cleared with the run's leftovers
                return ActResult::Changed;
            }
            linkedBackup = name;
        } else if (specialBits || errno != EEXIST) {
            if (!writeBackup(s.folder(), s.name, s.original, s.read))
                return failed(Gbk("无法建立备份文件"));
            copied = true;
        }
    }
    if (linkedBackup.empty() && !copied)
        return failed(Gbk("无法建立备份文件"));
    const bool ok = syncData ? s.writer->CommitKeepingFolder() : s.writer->CommitUnsynced();
    if (!ok && !linkedBackup.empty())
        (void)s.folder().Remove(linkedBackup); // the original keeps its one name
    return ok ? ActResult::Done : failed(Gbk("新内容无法写入"));
}

CContentScanner::Touched::iterator CContentScanner::touched(fs::Folder& folder)
{
    const fs::EntryStatus status = folder.Status();
    if (status.kind != fs::EntryKind::Folder)
        return m_touched.end(); // not told apart from others: kept by its owner
    return m_touched.try_emplace({status.device, status.inode}, std::move(folder)).first;
}

void CContentScanner::commitStaged()
{
    if (m_staged.empty())
        return;
    // One flush of each file system makes every new content durable before
    // any original is replaced (each backup is the original itself).
    std::map<std::uint64_t, bool> synced; // by device
    // The folder of the files being replaced is held while the files of
    // it that follow each other are.
    std::optional<FolderWriteHold> hold;
    const fs::Folder* holding = nullptr;
    for (Staged& s : m_staged) {
        const auto [device, first] = synced.try_emplace(s.device, false);
        if (first)
            device->second = s.folder().SyncFileSystem();
        if (&s.folder() != holding) {
            hold.reset();
            hold.emplace(s.folder().Handle());
            holding = &s.folder();
        }
        const ActResult result = device->second ? commit(s, false, true) : failed(Gbk("新内容无法写入磁盘"));
        if (result != ActResult::Done)
            m_late.push_back({s.entry, result, result == ActResult::Failed ? m_lastReason : std::string()});
        s.writer.reset();
        if (s.shared == nullptr)
            (void)s.own.Sync(); // the renamed file is there; a crash may bring back the old one
    }
    m_staged.clear();
    m_stagedBytes = 0;
}

void CContentScanner::BeginRun()
{
    FinishRun();
    m_inRun = true;
    m_stagedLimit = stagedFilesAllowed();
    m_late.clear();
}

std::vector<CContentScanner::LateResult> CContentScanner::FinishRun()
{
    commitStaged();
    // What killed runs left in the folders written goes once they are durable.
    for (auto& [id, folder] : m_touched) {
        (void)folder.Sync(); // the renamed files are there; a crash may bring back old ones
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
        (void)folder.Remove(backup); // a backup left half written is cleared with the leftovers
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
