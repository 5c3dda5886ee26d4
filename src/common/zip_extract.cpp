#include "common/zip_extract.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/native_path.h"
#include "common/verified_file.h"

#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace vantor {

namespace {

struct ArchiveCloser {
    void operator()(void* zip) const { unzClose(zip); }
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

int ExtractFirstEntry(const NativePath& archivePath, NativePath& outPath, std::int64_t maxBytes)
{
    const std::string& path = archivePath.Bytes();
    const std::size_t slash = path.rfind('/');
    return ExtractFirstEntryTo(archivePath,
        NativePath(slash == std::string::npos ? std::string() : path.substr(0, slash + 1)), outPath, maxBytes);
}

bool IsArchiveAddress(std::string_view url)
{
    return url.find(".zip") != std::string_view::npos || url.find("dv1") != std::string_view::npos;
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

namespace {

// Opens an archive at its first entry and reads what it says of it.
std::unique_ptr<void, ArchiveCloser> openFirst(
    const NativePath& archivePath, unz_file_info64& info, ZipEntryInfo& entry)
{
    std::unique_ptr<void, ArchiveCloser> zip(unzOpen64(archivePath.c_str()));
    if (!zip || unzGoToFirstFile(zip.get()) != UNZ_OK
        || unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(
            zip.get(), &info, name.data(), static_cast<uLong>(name.size() + 1), nullptr, 0, nullptr, 0)
        != UNZ_OK)
        return nullptr;
    entry.name = std::move(name);
    // The entry's time (stored as local time).
    std::tm tm {};
    tm.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    tm.tm_min = static_cast<int>(info.tmu_date.tm_min);
    tm.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    tm.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    tm.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    tm.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    tm.tm_isdst = -1;
    entry.modified = std::mktime(&tm);
    // A Unix entry's executable bits.
    entry.executable = (info.version >> 8) == kMadeByUnix && ((info.external_fa >> 16) & 0111) != 0;
    return zip;
}

} // namespace

bool ReadFirstEntryInfo(const NativePath& archivePath, ZipEntryInfo& entry)
{
    unz_file_info64 info {};
    return openFirst(archivePath, info, entry) != nullptr;
}

int ExtractFirstEntryToSink(
    const NativePath& archivePath, IByteSink& sink, std::int64_t maxBytes, ZipEntryInfo* entryInfo)
{
    unz_file_info64 info {};
    ZipEntryInfo entry;
    const std::unique_ptr<void, ArchiveCloser> zip = openFirst(archivePath, info, entry);
    if (!zip)
        return 1;
    if (entryInfo != nullptr)
        *entryInfo = entry;
    if (maxBytes >= 0 && info.uncompressed_size > static_cast<ZPOS64_T>(maxBytes))
        return 1; // larger than the caller takes: nothing is written
    // Only stored and deflated entries.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return 1;
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
        return 1;
    constexpr std::size_t kPiece = 256 * 1024;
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
        // An entry that says less than it holds stops at the bound as well.
        if ((maxBytes >= 0 && written > maxBytes) || !sink.Write(piece.data(), static_cast<std::size_t>(got))) {
            unzCloseCurrentFile(zip.get());
            return 1;
        }
    }
    return unzCloseCurrentFile(zip.get()) == UNZ_OK ? 0 : 1; // else the CRC did not match
}

int ExtractFirstEntryTo(
    const NativePath& archivePath, const NativePath& folder, NativePath& outPath, std::int64_t maxBytes)
{
    ZipEntryInfo info;
    if (!ReadFirstEntryInfo(archivePath, info))
        return 1;
    // A name with control bytes (a zero byte above all, which ends a name
    // early) is no name to write; the checks hold for the name as written.
    if (info.name.empty() || HasControlByte(info.name))
        return 1;
    const std::string& nativeFolder = folder.Bytes();
    const std::string nativeName = NativePath::FromProgramText(info.name).Bytes();
    if (!IsSafeRelativePath(nativeName))
        return 1;
    const NativePath target(nativeFolder + nativeName);
    // An entry named like the archive itself would replace the archive.
    if (fs::IsSameFile(target, archivePath))
        return 1;
    // The folders on the way are made or entered one at a time, never through
    // a link; the file is written beside its name and renamed over it, so a
    // link or a pipe of that name is replaced, never written through.
    // Folders made on the way are removed again (when still empty) if the
    // entry is not written after all.
    std::vector<std::pair<fs::Folder, std::string>> made;
    const auto failed = [&made] {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            (void)it->first.RemoveEmptyFolder(it->second); // one that is not empty now is someone's
        return 1;
    };
    fs::Folder parent = fs::Folder::Open(nativeFolder.empty() ? NativePath(".") : folder);
    std::string rest = nativeName;
    for (std::size_t sep = rest.find('/'); parent.IsOpen() && sep != std::string::npos; sep = rest.find('/')) {
        const std::string part = rest.substr(0, sep);
        rest.erase(0, sep + 1);
        if (part.empty() || part == ".")
            continue;
        fs::Folder child;
        if (parent.MakeFolder(part, 0777)) {
            child = parent.OpenChild(part);
            made.emplace_back(std::move(parent), part);
        } else {
            child = parent.OpenChild(part);
        }
        parent = std::move(child);
    }
    if (!parent.IsOpen() || rest.empty())
        return failed();
    unsigned mode = 0666 & ~CurrentUmask();
    if (info.executable)
        mode |= 0111 & ~CurrentUmask();
    VerifiedFileWriter file(parent, rest, mode | 0600, FileCheck::AtMost(maxBytes));
    if (!file.IsOpen())
        return failed();
    file.SetModifiedTime(info.modified);
    if (ExtractFirstEntryToSink(archivePath, file, maxBytes, nullptr) != 0) {
        file.Discard();
        return failed();
    }
    if (file.Finish() != VerifiedFileWriter::Result::Installed)
        return failed();
    outPath = target;
    return 0;
}

} // namespace vantor
