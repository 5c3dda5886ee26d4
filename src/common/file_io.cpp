#include "common/file_io.h"

#include "common/charset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

namespace {

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Writes through a temporary sibling of `nativeTarget`, then renames it into place.
template <typename Fill> bool replaceAtomically(const std::string& nativeTarget, mode_t mode, Fill&& fill)
{
    const std::size_t slash = nativeTarget.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : nativeTarget.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? nativeTarget : nativeTarget.substr(slash + 1);
    std::string temp = dir + "." + name + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = fill(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), nativeTarget.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

} // namespace

unsigned CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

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

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(ToNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFileBytes(const std::string& path, std::string& out)
{
    out.clear();
    const int fd = ::open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Straight into the result, sized from the file; a file that grows or
    // shrinks meanwhile is read to its real end.
    struct stat st {};
    std::size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    out.resize(size + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == out.size())
            out.resize(out.size() * 2 + 65536);
        const ssize_t got = ::read(fd, out.data() + have, out.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    out.resize(have);
    ::close(fd);
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned newMode)
{
    const std::string native = ToNativePath(path);
    struct stat st {};
    const mode_t mode = ::stat(native.c_str(), &st) == 0 ? (st.st_mode & 07777) : (newMode & ~CurrentUmask());
    return replaceAtomically(native, mode, [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

bool CopyFileAtomic(const std::string& from, const std::string& to)
{
    struct stat st {};
    if (::stat(ToNativePath(from).c_str(), &st) != 0)
        return false;
    return CopyFileAtomic(from, to, st.st_mode & 07777);
}

unsigned InstallMode(const std::string& source, const std::string& target)
{
    struct stat st {};
    mode_t mode = ::stat(ToNativePath(target).c_str(), &st) == 0 ? (st.st_mode & 07777) : (0644 & ~CurrentUmask());
    const FileMagic magic = ReadFileMagic(source);
    if (magic == FileMagic::Elf || magic == FileMagic::Script)
        mode |= (0111 & ~CurrentUmask()) | S_IXUSR;
    return mode;
}

FileMagic ReadFileMagic(const std::string& path)
{
    char head[4] = {};
    const int fd = ::open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileMagic::Other;
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got == 4
        && std::memcmp(head,
               "\x7f"
               "ELF",
               4)
            == 0)
        return FileMagic::Elf;
    if (got >= 2 && head[0] == '#' && head[1] == '!')
        return FileMagic::Script;
    if (got >= 2 && head[0] == 'M' && head[1] == 'Z')
        return FileMagic::WindowsProgram;
    return FileMagic::Other;
}

bool CopyFileAtomic(const std::string& from, const std::string& to, unsigned mode)
{
    const int in = ::open(ToNativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const bool ok = replaceAtomically(ToNativePath(to), static_cast<mode_t>(mode), [&](int fd) {
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(in, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            if (!writeAll(fd, chunk, static_cast<std::size_t>(got)))
                return false;
        }
    });
    ::close(in);
    return ok;
}

} // namespace vantor
