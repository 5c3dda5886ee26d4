#pragma once

#include "filework/entry_acts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vantor {

// The search and replace engine of the find tool. Files are byte strings,
// read whole into a buffer allocated once (files of 1..20 MiB are searched;
// empty, larger and unreadable ones never match and are never changed). The
// search ends at the file's first zero byte. In the case-insensitive mode
// the bytes 'A'..'Z' of the file (trail bytes of double-byte characters
// too) and of the text are lowered before the search.
class CContentScanner {
public:
    static constexpr std::int64_t kMaxFileSize = 20 * 1024 * 1024;

    CContentScanner();
    CContentScanner(const CContentScanner&) = delete;
    CContentScanner& operator=(const CContentScanner&) = delete;

    // 1 when the file holds `text`, else 0 (native path).
    int ContainsText(const std::string& nativePath, std::string_view text, bool caseSensitive);

    // Replaces every occurrence of `text`, left to right without overlap, by
    // `replacement` as typed; the rest of the file, also after a zero byte,
    // stays as it was. The file is reached again from its root and read only
    // while it is the file listed. A backup copy (MakeBackupName) is made
    // first, exclusively and durably; a file whose backup cannot be made is
    // left alone. The new content is written beside the file and renamed
    // over it, so a failure leaves the old content. An empty text changes
    // nothing and counts as done.
    ActResult ReplaceText(
        const ListedEntry& entry, std::string_view text, bool caseSensitive, std::string_view replacement);

private:
    // Reads an open file into the file buffer, a zero byte after it; false
    // when it is not searched.
    bool load(fs::InputFile& in);
    // The original's backup beside it, made exclusively and synced.
    static bool writeBackup(const fs::Folder& folder, const std::string& name, std::string_view bytes, unsigned mode);
    // The first occurrence of `needle` before the first zero byte of the
    // `length` bytes at `haystack`, or -1.
    static std::int64_t find(const char* haystack, std::int64_t length, std::string_view needle);

    std::unique_ptr<char[]> m_file;
    std::unique_ptr<char[]> m_search;
    std::int64_t m_length = 0;
};

// path + ".YYYYMMDDhhmmss_N.bak" in local time, N the process-wide backup
// counter (1 at start), which then goes up by one.
std::string MakeBackupName(const std::string& path);

} // namespace vantor
