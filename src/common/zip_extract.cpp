#include "common/zip_extract.h"

#include "common/file_io.h"
#include "common/file_system.h"

#include <unzip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace vantor {

namespace {

struct ArchiveCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Entries made on Unix carry the file mode in the high half of their attributes.
constexpr unsigned kMadeByUnix = 3;

} // namespace

bool IsSafeRelativePath(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

int ExtractFirstEntry(const std::string& archivePath, std::string& outPath, std::int64_t maxBytes)
{
    const std::size_t slash = archivePath.find_last_of("/\\");
    return ExtractFirstEntryTo(archivePath,
        slash == std::string::npos ? std::string() : archivePath.substr(0, slash + 1), outPath, maxBytes);
}

std::int64_t ArchiveBound(std::int64_t length)
{
    // Deflate adds at most 5 bytes a 16 KiB block (stored blocks) and a few
    // more at the end; each of the local and central headers holds at most a
    // 64 KiB name and 64 KiB of extra fields, the end record a 64 KiB comment,
    // and ZIP64 records some hundred bytes.
    constexpr std::int64_t kHeaders = 2 * (30 + 46 + 2 * 65535) + 22 + 65535 + 1024;
    return length + (length >> 12) + 64 + kHeaders;
}

int ExtractFirstEntryTo(
    const std::string& archivePath, const std::string& folder, std::string& outPath, std::int64_t maxBytes)
{
    const std::string nativeArchive = ToNativePath(archivePath);
    const std::unique_ptr<void, ArchiveCloser> zip(unzOpen64(nativeArchive.c_str()));
    if (!zip || unzGoToFirstFile(zip.get()) != UNZ_OK)
        return 1;
    unz_file_info64 info {};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return 1;
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(
            zip.get(), &info, name.data(), static_cast<uLong>(name.size() + 1), nullptr, 0, nullptr, 0)
        != UNZ_OK)
        return 1;
    if (!IsSafeRelativePath(name))
        return 1;
    if (maxBytes >= 0 && info.uncompressed_size > static_cast<ZPOS64_T>(maxBytes))
        return 1; // larger than the caller takes: nothing is written

    const std::string target = folder + name;
    const std::string nativeTarget = ToNativePath(target);
    // An entry named like the archive itself would truncate the archive.
    if (fs::IsSameFile(nativeTarget, nativeArchive))
        return 1;
    // An entry in a folder lands in the same folder below `folder`.
    // (Split in the native form: a GBK trail byte may equal the backslash.)
    const std::size_t below = ToNativePath(folder).size();
    for (std::size_t sep = nativeTarget.find('/', below); sep != std::string::npos;
         sep = nativeTarget.find('/', sep + 1))
        fs::MakeFolder(nativeTarget.substr(0, sep), 0777);
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(nativeTarget.c_str(), "wb"));
    if (!out)
        return 1;
    outPath = target;

    if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
        return 1;
    // Only stored and deflated entries.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        unzCloseCurrentFile(zip.get());
        return 1;
    }
    constexpr std::size_t kPiece = 10240 * 8;
    std::vector<char> piece(kPiece);
    std::int64_t written = 0;
    for (;;) {
        const int got = unzReadCurrentFile(zip.get(), piece.data(), static_cast<unsigned>(piece.size()));
        if (got < 0) {
            unzCloseCurrentFile(zip.get());
            return 1;
        }
        if (got == 0)
            break;
        written += got;
        if (maxBytes >= 0 && written > maxBytes) {
            unzCloseCurrentFile(zip.get()); // an entry that says less than it holds
            return 1;
        }
        if (std::fwrite(piece.data(), 1, static_cast<std::size_t>(got), out.get()) != static_cast<std::size_t>(got)) {
            unzCloseCurrentFile(zip.get());
            return 1;
        }
    }
    if (std::fclose(out.release()) != 0)
        return 1;
    if (unzCloseCurrentFile(zip.get()) != UNZ_OK)
        return 1; // the CRC did not match

    // The entry's time (stored as local time); access time now.
    std::tm tm {};
    tm.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    tm.tm_min = static_cast<int>(info.tmu_date.tm_min);
    tm.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    tm.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    tm.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    tm.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    tm.tm_isdst = -1;
    fs::SetModifiedTime(nativeTarget, std::mktime(&tm));

    // A normal file: writable by its owner; a Unix entry keeps its executable bits.
    unsigned mode = 0666 & ~CurrentUmask();
    if ((info.version >> 8) == kMadeByUnix && (info.external_fa >> 16) != 0)
        mode |= static_cast<unsigned>((info.external_fa >> 16) & 0111) & ~CurrentUmask();
    fs::SetPermissions(nativeTarget, mode | 0600);
    return 0;
}

} // namespace vantor
