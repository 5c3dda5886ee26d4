#pragma once

#include "common/native_path.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// The companion package: a header (version 1, "DV", reserved bytes, entry
// count; little-endian), a table of 264-byte entries (data size, file name
// relative to the install folder: GBK, backslashes between folders,
// zero-terminated) and the entries' data in table order.
struct PackageEntry {
    std::int64_t size = 0;
    std::string name; // GBK, as stored
};

// What reading or unpacking a package gave. The numbers are the package
// reader's own codes, which vantor-tool's package commands exit with.
enum class PackageResult : int {
    Unpacked = 0,
    CannotOpen = 1,
    WrongFormat = 2,
    NoLog = 3,
    ReadError = 4,
    WriteError = 5, // a file begun could not be finished (a full disk)
};

inline constexpr std::size_t kPackageHeaderSize = 28;
inline constexpr std::size_t kPackageEntrySize = 264;
inline constexpr std::size_t kPackageNameSize = 260;
inline constexpr std::size_t kPackagePieceSize = 30720;

// Reads a package's table. The count and every size must fit in the file
// (else ReadError); a wrong version or magic is WrongFormat.
[[nodiscard]] PackageResult ReadPackageTable(const NativePath& packagePath, std::vector<PackageEntry>& entries);

// Whether an entry name (the program's text, either separator) stays inside
// the install folder: not absolute, no ".." component, not empty.
bool IsSafeEntryName(const std::string& name);

// Unpacks a package into `installFolder` (ending with a separator):
// install.log lists every entry ("[FILE] name\r\n"); each file is written
// beside its final name and renamed, data copied in pieces of at most
// 30 720 bytes; a program (an ELF file or a script) gets its run bits. An
// entry whose name climbs out of the folder, or passes through a symbolic
// link, or whose file cannot be made, is skipped and the next ones are
// unpacked. A package whose table does not fit writes nothing.
[[nodiscard]] PackageResult UnpackPackage(const NativePath& packagePath, const NativePath& installFolder);

// The package of every regular file below `folder`, names relative to it
// with backslashes, in sorted order. False with `error` set on failure.
[[nodiscard]] bool BuildPackage(const NativePath& folder, const NativePath& packagePath, std::string& error);

} // namespace vantor
