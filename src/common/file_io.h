#pragma once

#include "common/native_path.h"

#include <string>
#include <string_view>

namespace vantor {

// Whole-file reading and writing. Paths are the file system's bytes
// (`NativePath`): the program's GBK text becomes one only where it names an
// entry of the installation (NativePath::FromProgramText, InstallFolder) or
// a folder a settings file holds (NativePath::FromSettingText).

[[nodiscard]] bool FileExists(const NativePath& path);

// Reads the whole file; false when it cannot be opened or is not a regular
// file (out is then empty).
[[nodiscard]] bool ReadFileBytes(const NativePath& path, std::string& out);

// Writes `bytes` to a temporary file in the target's folder and renames it over
// the target, so a crash leaves either the old or the new file, never a mix.
// An existing target keeps its permission bits; a new one gets `newMode` (less the umask).
[[nodiscard]] bool WriteFileAtomic(const NativePath& path, std::string_view bytes, unsigned newMode = 0666);

// Copies `from` over `to` atomically; `to` gets the permission bits of `from`.
[[nodiscard]] bool CopyFileAtomic(const NativePath& from, const NativePath& to);
// The same, with the given permission bits.
[[nodiscard]] bool CopyFileAtomic(const NativePath& from, const NativePath& to, unsigned mode);

// The process's file-creation mask.
unsigned CurrentUmask();

// Permission bits for a new version of `path`: the read, write and execute
// bits of the file it replaces (a link at its name counts as no file), or
// `newMode` less the umask.
[[nodiscard]] unsigned ReplacementMode(const NativePath& path, unsigned newMode = 0666);

// What a file's first bytes say it is.
enum class FileMagic { Elf, Script, WindowsProgram, Other };
[[nodiscard]] FileMagic ReadFileMagic(const NativePath& path);
[[nodiscard]] FileMagic FileMagicOf(std::string_view head);

// Permission bits for a file about to be installed whose first bytes are
// `head`: `replacementMode` (ReplacementMode of its target, rw-r--r-- for a
// new one), with the executable bits added when it is a program (an ELF file
// or a script).
[[nodiscard]] unsigned InstallModeOf(std::string_view head, unsigned replacementMode);

} // namespace vantor
