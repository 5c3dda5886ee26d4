#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

class NativePath;

// Paths inside the program are GBK byte strings, relative to the installation
// folder or absolute, with either separator (data files written for Windows use
// backslashes). These convert them at the file-system boundary: the native form
// is UTF-8 with '/' separators; GB18030 is used so that no name is lost.
std::string ToNativePath(std::string_view path);
std::string FromNativePath(std::string_view nativePath);
// The program's path for a native one when it converts back to the very same
// bytes; none when it would not (a backslash, which the program's paths read
// as a separator, or bytes that are not UTF-8 text): such a name must never
// be acted on through a converted path, which would name another file.
std::optional<std::string> ProgramPathOf(std::string_view nativePath);

bool FileExists(const std::string& path);

// Reads the whole file; false when it cannot be opened or is not a regular
// file (out is then empty).
[[nodiscard]] bool ReadFileBytes(const std::string& path, std::string& out);
// The same for a path the system gave (its bytes as they are).
[[nodiscard]] bool ReadFileBytes(const NativePath& path, std::string& out);

// Writes `bytes` to a temporary file in the target's folder and renames it over
// the target, so a crash leaves either the old or the new file, never a mix.
// An existing target keeps its permission bits; a new one gets `newMode` (less the umask).
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned newMode = 0666);
[[nodiscard]] bool WriteFileAtomic(const NativePath& path, std::string_view bytes, unsigned newMode = 0666);

// Copies `from` over `to` atomically; `to` gets the permission bits of `from`.
[[nodiscard]] bool CopyFileAtomic(const std::string& from, const std::string& to);
// The same, with the given permission bits.
[[nodiscard]] bool CopyFileAtomic(const std::string& from, const std::string& to, unsigned mode);

// The process's file-creation mask.
unsigned CurrentUmask();

// Permission bits for a new version of `path`: the read, write and execute
// bits of the file it replaces (a link at its name counts as no file), or
// `newMode` less the umask.
unsigned ReplacementMode(const std::string& path, unsigned newMode = 0666);
unsigned ReplacementMode(const NativePath& path, unsigned newMode = 0666);

// What a file's first bytes say it is.
enum class FileMagic { Elf, Script, WindowsProgram, Other };
FileMagic ReadFileMagic(const std::string& path);
FileMagic ReadFileMagic(const NativePath& path);
FileMagic FileMagicOf(std::string_view head);

// Permission bits for a file about to be installed whose first bytes are
// `head`: `replacementMode` (ReplacementMode of its target, rw-r--r-- for a
// new one), with the executable bits added when it is a program (an ELF file
// or a script).
unsigned InstallModeOf(std::string_view head, unsigned replacementMode);

} // namespace vantor
