#include "launcher/manifest_reader.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/native_path.h"
#include "common/release_signature.h"
#include "common/zip_extract.h"
#include "core/main_htm_keys.h"

namespace vantor {

namespace {

inline bool isBreak(char c) { return c == '\r' || c == '\n'; }
inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

CManifestReader::OpenResult CManifestReader::Open(const NativePath& path)
{
    m_buffer.clear();
    m_cursor = 0;
    fs::InputFile file;
    if (!file.Open(path))
        return OpenResult::Unopenable;
    std::string bytes;
    if (!file.ReadAll(bytes))
        return OpenResult::ReadFailed; // the text stays empty
    SetText(std::move(bytes));
    return OpenResult::Opened;
}

void CManifestReader::SetText(std::string text)
{
    // Like the zero byte that ends the buffer, a zero byte inside ends the text.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    m_buffer = std::move(text);
    m_cursor = 0;
}

TextRead CManifestReader::NextLine(std::string& out)
{
    if (m_cursor >= m_buffer.size())
        return TextRead::End;
    std::size_t end = m_cursor;
    while (end < m_buffer.size() && !isBreak(m_buffer[end]))
        ++end;
    out.assign(m_buffer, m_cursor, end - m_cursor);
    while (end < m_buffer.size() && isBreak(m_buffer[end]))
        ++end;
    m_cursor = end;
    return TextRead::Read;
}

TextRead CManifestReader::NextEntryLine(std::string& out)
{
    while (NextLine(out) == TextRead::Read)
        if (!out.starts_with("//"))
            return TextRead::Read;
    return TextRead::End;
}

TextRead CManifestReader::SkipToPrefix(std::string_view prefix, std::string& out)
{
    while (NextLine(out) == TextRead::Read) {
        if (out.size() < prefix.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i)
            same = lower(out[i]) == lower(prefix[i]);
        if (same)
            return TextRead::Read;
    }
    return TextRead::End;
}

bool ManifestEntry::IsArchive() const { return IsArchiveAddress(url); }

std::optional<ManifestEntry> ParseEntryLine(std::string_view line)
{
    if (line.size() > ManifestEntry::kMaxLine)
        return std::nullopt;
    std::string fields[3];
    std::size_t i = 0;
    // For "d1  a/b.dat  u1 x" the fields are "d1", "a/b.dat" and "u1", and i stops behind "u1",
    // leaving " x" for the signed fields. Since white space ends a field, a path containing a
    // space cannot be expressed.
    for (auto& field : fields) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i]))
            ++i;
        if (i == start)
            return std::nullopt; // fewer than three fields
        field.assign(line.substr(start, i - start));
    }
    ManifestEntry entry {std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), {}, -1};
    // Signed releases add fields of their own; readers of three fields ignore them.
    const SignedFile signedFile = ReadSignedFileFields(line.substr(i));
    entry.sha256 = signedFile.sha256;
    entry.length = signedFile.length;
    // Checked after splitting, because a line within kMaxLine can still hold a digest longer than
    // its own, lower limit.
    if (entry.digest.size() > ManifestEntry::kMaxDigest || entry.path.size() > ManifestEntry::kMaxField
        || entry.url.size() > ManifestEntry::kMaxField)
        return std::nullopt;
    if (!IsSafeRelativePath(entry.path))
        return std::nullopt; // never write outside the installation folder
    return entry;
}

ManifestFiles ReadManifestFiles(std::string text)
{
    ManifestFiles files;
    CManifestReader reader;
    reader.SetText(std::move(text));
    std::string line;
    if (reader.SkipToPrefix(main_htm::FileListBegin, line) != TextRead::Read)
        return files;
    files.hasList = true;
    while (reader.NextEntryLine(line) == TextRead::Read && line != main_htm::FileListEnd) {
        if (auto entry = ParseEntryLine(line))
            files.entries.push_back(std::move(*entry));
        else
            ++files.skipped;
    }
    return files;
}

} // namespace vantor
