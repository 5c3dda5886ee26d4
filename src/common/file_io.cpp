/*
 * Reads, copies and replaces whole files through the fs services, and works out the permission
 * bits new files get. Replacements go through AtomicFileWriter, so a return before Commit leaves
 * the target as it was.
 */
#include "common/file_io.h"

#include "common/native_path.h"

#include "common/file_system.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vantor {

unsigned CurrentUmask() { return fs::CurrentUmask(); }

bool FileExists(const NativePath& path) { return fs::KindOf(path) == fs::EntryKind::File; }

bool ReadFileBytes(const NativePath& path, std::string& out)
{
    out.clear();
    fs::InputFile file;
    if (!file.Open(path))
        return false;
    // Straight into the result, sized from the file; a file that grows or
    // shrinks meanwhile is read to its real end.
    out.resize(static_cast<std::size_t>(file.Size()) + 1);
    // The spare byte leaves room for the read that finds the end: a 10-byte file gets 11 bytes,
    // and the second read asks for 1 and gets 0.
    std::size_t have = 0;
    for (;;) {
        // Reading into no room would look like the end of the file. A full 1-byte buffer grows to
        // 65538 bytes.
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

unsigned ReplacementMode(const NativePath& path, unsigned newMode)
{
    // Only a file's own bits, never those of what a link at its name points
    // at; the set-user-ID and set-group-ID bits are not given to new content.
    const int existing = fs::FilePermissionsOf(path);
    // An existing file's bits are not cut by the umask: 04755 gives 0755. With no file there, 0666
    // under umask 022 gives 0644.
    return existing >= 0 ? static_cast<unsigned>(existing) & 0777 : (newMode & ~CurrentUmask());
}

bool WriteFileAtomic(const NativePath& path, std::string_view bytes, unsigned newMode)
{
    fs::AtomicFileWriter writer(path, ReplacementMode(path, newMode));
    return writer.Write(bytes.data(), bytes.size()) && writer.Commit();
}

bool CopyFileAtomic(const NativePath& from, const NativePath& to)
{
    const int mode = fs::PermissionsOf(from);
    if (mode < 0)
        return false;
    return CopyFileAtomic(from, to, static_cast<unsigned>(mode));
}

unsigned InstallModeOf(std::string_view head, unsigned replacementMode)
{
    const FileMagic magic = FileMagicOf(head);
    // The owner's execute bit is added whatever the umask: 0644 becomes 0755 under umask 022 and
    // 0744 under 077.
    if (magic == FileMagic::Elf || magic == FileMagic::Script)
        return replacementMode | (0111 & ~CurrentUmask()) | 0100;
    return replacementMode;
}

FileMagic FileMagicOf(std::string_view head)
{
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    if (head.starts_with("\x7f"
                         "ELF"))
        return FileMagic::Elf;
    if (head.starts_with("#!"))
        return FileMagic::Script;
    if (head.starts_with("MZ"))
        return FileMagic::WindowsProgram;
    return FileMagic::Other;
}

FileMagic ReadFileMagic(const NativePath& path)
{
    char head[4] = {};
    fs::InputFile file;
    if (!file.Open(path))
        return FileMagic::Other;
    const std::int64_t got = file.Read(head, sizeof head);
    // A read error gives -1, which would turn into a huge size; as 0 it makes an empty head, hence
    // Other.
    return FileMagicOf(std::string_view(head, static_cast<std::size_t>(std::max<std::int64_t>(got, 0))));
}

bool CopyFileAtomic(const NativePath& from, const NativePath& to, unsigned mode)
{
    fs::InputFile in;
    if (!in.Open(from))
        return false;
    fs::AtomicFileWriter writer(to, mode);
    const auto chunk = std::make_unique<char[]>(64 * 1024);
    for (;;) {
        const std::int64_t got = in.Read(chunk.get(), 64 * 1024);
        if (got < 0)
            return false;
        // Only the source's real end commits; a read or write error returns first, and the
        // writer's destructor drops the temporary file.
        if (got == 0)
            return writer.Commit();
        if (!writer.Write(chunk.get(), static_cast<std::size_t>(got)))
            return false;
    }
}

} // namespace vantor
