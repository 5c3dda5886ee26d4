#include "filetools/content_scanner.h"

#include "common/file_io.h"
#include "common/file_system.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vantor {

namespace {

// Both buffers hold a whole file, a zero byte after it, and one byte spare.
constexpr std::size_t kBufferSize = static_cast<std::size_t>(CContentScanner::kMaxFileSize) + 2;

std::atomic<int> g_backupCounter {1};

// 'A'..'Z' become 'a'..'z', every other byte stays: a loop the compiler
// turns into vector code.
void lowerBytes(const char* from, char* to, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(from[i]);
        to[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
    }
}

std::string lowered(std::string_view text)
{
    std::string out(text.size(), '\0');
    lowerBytes(text.data(), out.data(), text.size());
    return out;
}

} // namespace

CContentScanner::CContentScanner()
    : m_file(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      m_search(std::make_unique_for_overwrite<char[]>(kBufferSize))
{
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

std::int64_t CContentScanner::find(const char* haystack, std::int64_t length, std::string_view needle)
{
    const auto n = static_cast<std::size_t>(length);
    const void* hit = needle.size() == 1 ? std::memchr(haystack, needle[0], n)
                                         : memmem(haystack, n, needle.data(), needle.size());
    if (hit == nullptr)
        return -1;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - haystack);
    // The search ends at the first zero byte: a hit beyond one is no hit.
    if (std::memchr(haystack, '\0', at + needle.size()) != nullptr)
        return -1;
    return static_cast<std::int64_t>(at);
}

int CContentScanner::ContainsText(const std::string& nativePath, std::string_view text, bool caseSensitive)
{
    fs::InputFile in;
    if (!in.Open(nativePath) || !load(in))
        return 0;
    if (caseSensitive)
        return find(m_file.get(), m_length, text) >= 0 ? 1 : 0;
    lowerBytes(m_file.get(), m_search.get(), static_cast<std::size_t>(m_length));
    return find(m_search.get(), m_length, lowered(text)) >= 0 ? 1 : 0;
}

ActResult CContentScanner::ReplaceText(
    const ListedEntry& entry, std::string_view text, bool caseSensitive, std::string_view replacement)
{
    if (text.empty())
        return ActResult::Done;
    ReachedEntry at;
    const ActResult reached = ReachListed(entry, {}, at);
    if (reached != ActResult::Done)
        return reached;
    // Only a regular file is rewritten, through its folder's handle, and only
    // while it is the file that was listed.
    fs::InputFile in;
    if (!in.OpenIn(at.folder, at.name))
        return ActResult::Failed;
    const fs::EntryStatus now = in.Status();
    if (!fs::SameEntry(entry.status, now))
        return ActResult::Changed;
    if (!load(in))
        return ActResult::Failed;
    in.Close();
    const unsigned mode = now.mode & 0777;
    const std::string_view original(m_file.get(), static_cast<std::size_t>(m_length));
    if (!writeBackup(at.folder, at.name, original, mode))
        return ActResult::Failed;

    const char* search = m_file.get();
    std::string needle(text);
    if (!caseSensitive) {
        lowerBytes(m_file.get(), m_search.get(), static_cast<std::size_t>(m_length));
        search = m_search.get();
        needle = lowered(text);
    }
    // Occurrences are looked for up to the first zero byte only.
    const void* zero = std::memchr(search, '\0', static_cast<std::size_t>(m_length));
    const std::size_t end = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - search)
                                            : static_cast<std::size_t>(m_length);
    fs::AtomicFileWriter writer(at.folder, at.name, mode);
    if (!writer.IsOpen())
        return ActResult::Failed;
    bool ok = true;
    std::size_t done = 0; // bytes of the file written or replaced so far
    for (;;) {
        const void* hit = memmem(search + done, end - done, needle.data(), needle.size());
        if (hit == nullptr)
            break;
        const auto hitAt = static_cast<std::size_t>(static_cast<const char*>(hit) - search);
        ok = ok && writer.Write(m_file.get() + done, hitAt - done);
        ok = ok && writer.Write(replacement.data(), replacement.size());
        done = hitAt + needle.size();
    }
    ok = ok && writer.Write(m_file.get() + done, static_cast<std::size_t>(m_length) - done);
    return ok && writer.Commit() ? ActResult::Done : ActResult::Failed;
}

bool CContentScanner::writeBackup(
    const fs::Folder& folder, const std::string& name, std::string_view bytes, unsigned mode)
{
    // A name already taken (an earlier run's backup in the same second) is
    // never overwritten: the counter moves on.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string backup = MakeBackupName(name);
        fs::NewFile file;
        if (!file.Create(folder, backup, mode)) {
            if (errno == EEXIST)
                continue;
            return false;
        }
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

} // namespace vantor
