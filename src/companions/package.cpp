#include "companions/package.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/native_path.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace vantor {

namespace {

// How install.log begins the line of each entry, before its name.
constexpr std::string_view kLogEntry = "[FILE] ";

// Bytes are joined as unsigned values, so a top byte of 0x80 or more gives a negative result,
// which the table reader refuses as a count or size.
std::int32_t readInt32(const unsigned char* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

void writeInt32(std::string& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// A read may return less than was asked for, so it is repeated until the buffer is full. A size of
// 0 succeeds without reading, which empty entries rely on.
bool readExactly(fs::InputFile& in, char* buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const std::int64_t n = in.Read(buffer + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the header and the table; the input is left at the first entry's data.
PackageResult readTable(fs::InputFile& in, std::vector<PackageEntry>& entries)
{
    unsigned char header[kPackageHeaderSize];
    if (!readExactly(in, reinterpret_cast<char*>(header), sizeof header))
        return PackageResult::ReadError;
    if (readInt32(header) != 1 || header[4] != 'D' || header[5] != 'V')
        return PackageResult::WrongFormat;
    const std::int64_t count = readInt32(header + 24);
    const std::int64_t fileSize = in.Size();
    std::int64_t needed = static_cast<std::int64_t>(kPackageHeaderSize);
    if (count < 0 || count > (fileSize - needed) / static_cast<std::int64_t>(kPackageEntrySize))
        return PackageResult::ReadError;
    needed += count * static_cast<std::int64_t>(kPackageEntrySize);
    entries.clear();
    entries.reserve(static_cast<std::size_t>(count));
    unsigned char raw[kPackageEntrySize];
    for (std::int64_t i = 0; i < count; ++i) {
        if (!readExactly(in, reinterpret_cast<char*>(raw), sizeof raw))
            return PackageResult::ReadError;
        PackageEntry e;
        e.size = readInt32(raw);
        const char* name = reinterpret_cast<const char*>(raw + 4);
        e.name.assign(name, strnlen(name, kPackageNameSize));
        if (e.size < 0 || e.size > fileSize - needed)
            return PackageResult::ReadError;
        needed += e.size;
        entries.push_back(std::move(e));
    }
    return PackageResult::Unpacked;
}

// The native path of an entry below the folder, or empty when it would pass
// through a symbolic link on the way (a link planted in the install folder
// must not carry a file elsewhere).
NativePath entryTarget(const NativePath& folder, const std::string& name)
{
    const std::string relative = NativePath::FromProgramText(name).Bytes();
    std::size_t slash = relative.find('/');
    while (slash != std::string::npos) {
        if (fs::KindOfLink(NativePath(folder.Bytes() + relative.substr(0, slash))) == fs::EntryKind::Link)
            return {};
        slash = relative.find('/', slash + 1);
    }
    // The file itself is replaced by a rename, which never follows a link.
    return NativePath(folder.Bytes() + relative);
}

bool isProgram(const char* head, std::size_t size)
{
    return (size >= 4 && std::memcmp(head, "\177ELF", 4) == 0) || (size >= 2 && head[0] == '#' && head[1] == '!');
}

} // namespace

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || HasControlByte(name))
        return false;
    const std::string relative = NativePath::FromProgramText(name).Bytes();
    if (relative.front() == '/' || (relative.size() > 1 && relative[1] == ':'))
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return false;
        if (slash == std::string::npos)
            return !part.empty() && part != ".";
        start = slash + 1;
    }
}

PackageResult ReadPackageTable(const NativePath& packagePath, std::vector<PackageEntry>& entries)
{
    fs::InputFile in;
    if (!in.Open(packagePath))
        return PackageResult::CannotOpen;
    return readTable(in, entries);
}

PackageResult UnpackPackage(const NativePath& packagePath, const NativePath& installFolder)
{
    fs::InputFile in;
    if (!in.Open(packagePath))
        return PackageResult::CannotOpen;
    std::vector<PackageEntry> entries;
    if (const PackageResult result = readTable(in, entries); result != PackageResult::Unpacked)
        return result;

    CreateFolderChain(installFolder);
    const NativePath& folder = installFolder;
    // The log replaces a file, never anything else.
    const fs::EntryKind logKind = fs::KindOfLink(folder / "install.log");
    fs::AtomicFileWriter log(folder / "install.log", 0644 & ~fs::CurrentUmask());
    if (!log.IsOpen() || (logKind != fs::EntryKind::Missing && logKind != fs::EntryKind::File))
        return PackageResult::NoLog;
    const auto piece = std::make_unique<char[]>(kPackagePieceSize);
    PackageResult result = PackageResult::Unpacked;
    bool written = true;
    for (const PackageEntry& e : entries) {
        // The log names every entry, written or not: uninstallers read it so.
        // A name with a control byte is neither written nor named (its line
        // breaks would add lines of the package's choosing).
        if (!HasControlByte(e.name)) {
            const std::string line = std::string(kLogEntry) + e.name + "\r\n";
            (void)log.Write(line.data(), line.size()); // a failed write fails the log's commit below
        }
        const NativePath target = IsSafeEntryName(e.name) ? entryTarget(folder, e.name) : NativePath();
        if (!target.empty())
            CreateFolderChain(target);
        // The first piece comes before the file is made: it tells a program.
        std::int64_t left = e.size;
        std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, kPackagePieceSize));
        if (!readExactly(in, piece.get(), n)) {
            result = PackageResult::ReadError;
            break;
        }
        const unsigned mode = (isProgram(piece.get(), n) ? 0755 : 0644) & ~fs::CurrentUmask();
        std::unique_ptr<fs::AtomicFileWriter> out;
        if (!target.empty() && fs::KindOfLink(target) != fs::EntryKind::Folder) {
            out = std::make_unique<fs::AtomicFileWriter>(target, mode);
            if (!out->IsOpen())
                out.reset();
        }
        bool ok = true;
        for (;;) {
            if (out)
                ok = ok && out->Write(piece.get(), n);
            left -= static_cast<std::int64_t>(n);
            if (left == 0)
                break;
            n = static_cast<std::size_t>(std::min<std::int64_t>(left, kPackagePieceSize));
            if (!readExactly(in, piece.get(), n)) {
                result = PackageResult::ReadError;
                break;
            }
        }
        if (result != PackageResult::Unpacked)
            break;
        // A file begun and not finished (a full disk) fails the unpacking;
        // a name refused or a folder in the way is skipped, as before.
        if (out && !(ok && out->Commit()))
            written = false;
    }
    if (!log.Commit())
        return PackageResult::NoLog;
    if (result == PackageResult::Unpacked && !written)
        result = PackageResult::WriteError;
    return result;
}

bool BuildPackage(const NativePath& folder, const NativePath& packagePath, std::string& error)
{
    const std::string& nativeFolder = folder.Bytes();
    namespace stdfs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> files; // name, native path
    std::error_code ec;
    for (stdfs::recursive_directory_iterator it(nativeFolder, ec), end; !ec && it != end; it.increment(ec)) {
        // Everything in the folder goes into the package: a link (which
        // would be followed out of the folder, or dropped without a word)
        // or another kind of entry stops the build.
        const std::filesystem::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (stdfs::is_directory(status))
            continue;
        if (!stdfs::is_regular_file(status)) {
            error = "a package holds folders and regular files only, not " + EscapedName(it->path().string());
            return false;
        }
        // Every name is one the unpacking writes and logs as it stands.
        const std::optional<std::string> programName
            = NativePath(stdfs::relative(it->path(), nativeFolder, ec).generic_string()).ProgramText();
        if (!programName || HasControlByte(*programName)) {
            error = "a package entry's name must be UTF-8 text without a backslash or a control byte: "
                + EscapedName(it->path().string());
            return false;
        }
        std::string name = *programName;
        std::replace(name.begin(), name.end(), '/', '\\');
        if (name.size() >= kPackageNameSize) {
            error = "name too long: " + EscapedName(it->path().string());
            return false;
        }
        files.emplace_back(std::move(name), it->path().string());
    }
    if (ec) {
        error = "cannot read " + EscapedName(nativeFolder) + ": " + ec.message();
        return false;
    }
    std::sort(files.begin(), files.end());
    std::string out;
    writeInt32(out, 1);
    out += "DV";
    out.append(18, '\0');
    writeInt32(out, static_cast<std::int32_t>(files.size()));
    std::vector<std::string> data;
    for (const auto& [name, path] : files) {
        std::string bytes;
        if (!ReadFileBytes(NativePath(path), bytes) || bytes.size() > 0x7FFFFFFF) {
            error = "cannot read " + EscapedName(path);
            return false;
        }
        writeInt32(out, static_cast<std::int32_t>(bytes.size()));
        std::string field = name;
        field.resize(kPackageNameSize, '\0');
        out += field;
        data.push_back(std::move(bytes));
    }
    for (const std::string& bytes : data)
        out += bytes;
    if (!WriteFileAtomic(packagePath, out)) {
        error = "cannot write " + EscapedName(packagePath.Bytes());
        return false;
    }
    return true;
}

} // namespace vantor
