#include "common/file_io.h"

#include "common/native_path.h"

#include "common/charset.h"

#include "common/file_system.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vantor {

unsigned CurrentUmask() { return fs::CurrentUmask(); }

std::string ToNativePath(std::string_view path)
{
    std::string native = IsAscii(path) ? std::string(path) : ConvertCharset(path, "GB18030", "UTF-8");
    // Only after the conversion: a GBK trail byte may equal the backslash.
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

std::string FromNativePath(std::string_view nativePath)
{
    return IsAscii(nativePath) ? std::string(nativePath) : ConvertCharset(nativePath, "UTF-8", "GB18030");
}

std::optional<std::string> ProgramPathOf(std::string_view nativePath)
{
    std::string path = FromNativePath(nativePath);
    if (ToNativePath(path) != nativePath)
        return std::nullopt;
    return path;
}

bool FileExists(const std::string& path) { return fs::KindOf(ToNativePath(path)) == fs::EntryKind::File; }

bool ReadFileBytes(const std::string& path, std::string& out)
{
    return ReadFileBytes(NativePath(ToNativePath(path)), out);
}

bool ReadFileBytes(const NativePath& path, std::string& out)
{
    out.clear();
    fs::InputFile file;
    if (!file.Open(path.Bytes()))
        return false;
    // Straight into the result, sized from the file; a file that grows or
    // shrinks meanwhile is read to its real end.
    out.resize(static_cast<std::size_t>(file.Size()) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == out.size())
            out.resize(out.size() * 2 + 65536);
        const std::int64_t got = file.Read(out.data() + have, out.size() - have);
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    out.resize(have);
    return true;
}

unsigned ReplacementMode(const std::string& path, unsigned newMode)
{
    return ReplacementMode(NativePath(ToNativePath(path)), newMode);
}

unsigned ReplacementMode(const NativePath& path, unsigned newMode)
{
    // Only a file's own bits, never those of what a link at its name points
    // at; the set-user-ID and set-group-ID bits are not given to new content.
    const int existing = fs::FilePermissionsOf(path.Bytes());
    return existing >= 0 ? static_cast<unsigned>(existing) & 0777 : (newMode & ~CurrentUmask());
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned newMode)
{
    return WriteFileAtomic(NativePath(ToNativePath(path)), bytes, newMode);
}

bool WriteFileAtomic(const NativePath& path, std::string_view bytes, unsigned newMode)
{
    fs::AtomicFileWriter writer(path.Bytes(), ReplacementMode(path, newMode));
    return writer.Write(bytes.data(), bytes.size()) && writer.Commit();
}

bool CopyFileAtomic(const std::string& from, const std::string& to)
{
    const int mode = fs::PermissionsOf(ToNativePath(from));
    if (mode < 0)
        return false;
    return CopyFileAtomic(from, to, static_cast<unsigned>(mode));
}

unsigned InstallModeOf(std::string_view head, unsigned replacementMode)
{
    const FileMagic magic = FileMagicOf(head);
    if (magic == FileMagic::Elf || magic == FileMagic::Script)
        return replacementMode | (0111 & ~CurrentUmask()) | 0100;
    return replacementMode;
}

FileMagic FileMagicOf(std::string_view head)
{
    if (head.starts_with("\x7f"
                         "ELF"))
        return FileMagic::Elf;
    if (head.starts_with("#!"))
        return FileMagic::Script;
    if (head.starts_with("MZ"))
        return FileMagic::WindowsProgram;
    return FileMagic::Other;
}

FileMagic ReadFileMagic(const std::string& path) { return ReadFileMagic(NativePath(ToNativePath(path))); }

FileMagic ReadFileMagic(const NativePath& path)
{
    char head[4] = {};
    fs::InputFile file;
    if (!file.Open(path.Bytes()))
        return FileMagic::Other;
    const std::int64_t got = file.Read(head, sizeof head);
    return FileMagicOf(std::string_view(head, static_cast<std::size_t>(std::max<std::int64_t>(got, 0))));
}

bool CopyFileAtomic(const std::string& from, const std::string& to, unsigned mode)
{
    fs::InputFile in;
    if (!in.Open(ToNativePath(from)))
        return false;
    fs::AtomicFileWriter writer(ToNativePath(to), mode);
    const auto chunk = std::make_unique<char[]>(64 * 1024);
    for (;;) {
        const std::int64_t got = in.Read(chunk.get(), 64 * 1024);
        if (got < 0)
            return false;
        if (got == 0)
            return writer.Commit();
        if (!writer.Write(chunk.get(), static_cast<std::size_t>(got)))
            return false;
    }
}

} // namespace vantor
