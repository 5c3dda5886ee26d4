#pragma once

#include "common/byte_sink.h"
#include "common/native_path.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

// Extracts the first entry of a ZIP archive (stored or deflated) into the
// archive's own folder under the entry's stored name (its folders created),
// with the entry's modification time; the file ends up writable whatever the
// entry's attributes. The file is written beside its name and renamed over
// it only when whole, the folders on the way entered without following a
// link: a link or a pipe of the entry's name is replaced, never written
// through, and on failure nothing is left. An entry that would land on the
// archive itself is refused. `outPath` receives the output file's path.
// Returns 0, or 1 when anything fails: a missing or malformed archive, another
// compression method, a data or CRC error, an output that cannot be written, or
// an entry name that is absolute or climbs out of the folder with "..".
// `maxBytes` (when not negative) bounds the entry: one that says it is larger
// is refused before anything is written, and one that inflates past it stops
// there and fails, so no archive writes more than that.
[[nodiscard]] int ExtractFirstEntry(const NativePath& archivePath, NativePath& outPath, std::int64_t maxBytes = -1);

// The same, into `folder` (ending with a separator) instead of the archive's
// folder. The entry's stored name is the program's text (GBK, either
// separator; NativePath::FromProgramText).
[[nodiscard]] int ExtractFirstEntryTo(
    const NativePath& archivePath, const NativePath& folder, NativePath& outPath, std::int64_t maxBytes = -1);

// What the first entry of an archive says of itself.
struct ZipEntryInfo {
    std::string name; // as stored (any separators)
    std::int64_t modified = 0; // seconds since the epoch
    bool executable = false; // a Unix entry with an executable bit
};
[[nodiscard]] bool ReadFirstEntryInfo(const NativePath& archivePath, ZipEntryInfo& entry);

// Unpacks the first entry into `sink` (stored or deflated): 0, or 1 when
// anything fails (the sink refusing a write included). An entry that says it
// is larger than `maxBytes` (when not negative) is refused before a byte is
// written; one that holds more than it says stops there.
[[nodiscard]] int ExtractFirstEntryToSink(
    const NativePath& archivePath, IByteSink& sink, std::int64_t maxBytes = -1, ZipEntryInfo* entryInfo = nullptr);

// Whether a file list's address names a ZIP archive whose first entry is the
// file: ".zip" or "dv1" anywhere in it (case-sensitive).
bool IsArchiveAddress(std::string_view url);

// The most bytes a ZIP archive holding one entry of `length` bytes takes,
// however it was stored (deflate's worst case, the headers with the longest
// name, extra fields and comment): a download of an archive whose entry's
// length is known stops past it.
std::int64_t ArchiveBound(std::int64_t length);

// True when a relative name (an archive entry, a manifest path) stays inside
// the folder it is taken relative to: not absolute, no drive, no ".." part.
bool IsSafeRelativePath(const std::string& name);

} // namespace vantor
