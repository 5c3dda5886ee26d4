#pragma once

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

    // 1 when the file holds `text`, else 0 (GBK path).
    int ContainsText(const std::string& path, std::string_view text, bool caseSensitive);

    // Replaces every occurrence of `text`, left to right without overlap, by
    // `replacement` as typed; the rest of the file, also after a zero byte,
    // stays as it was. A backup copy (MakeBackupName) is made first; a file
    // whose backup cannot be written is left alone. The new content is
    // written beside the file and renamed over it, so a failure leaves the
    // old content. Returns 0, as callers do not look.
    int ReplaceText(const std::string& path, std::string_view text, bool caseSensitive, std::string_view replacement);

private:
    // Reads a file into the file buffer, a zero byte after it; false when it
    // is not searched.
    bool load(const std::string& path);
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
