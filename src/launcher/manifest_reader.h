#pragma once

#include "common/native_path.h"
#include "core/text_read.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The launcher's line reader over the manifest: lines are not trimmed and
// markers are matched by prefix.
class CManifestReader {
public:
    CManifestReader() = default;
    virtual ~CManifestReader() = default;
    CManifestReader(const CManifestReader&) = delete;
    CManifestReader& operator=(const CManifestReader&) = delete;

    // What opening a manifest gives, by the reader's own numbers (2, a size
    // that cannot be read, is no case of its own: the size is taken as the
    // file is opened).
    enum class OpenResult : int { Opened = 0, Unopenable = 1, ReadFailed = 3 };
    [[nodiscard]] OpenResult Open(const NativePath& path);
    void SetText(std::string text);
    // The next line up to CR, LF or the end (the following run of breaks is
    // skipped), or the end.
    [[nodiscard]] TextRead NextLine(std::string& out);
    // The next line that does not start with "//".
    [[nodiscard]] TextRead NextEntryLine(std::string& out);
    // Reads lines until one starts with `prefix`, ignoring ASCII case: Read
    // with the cursor behind it, or the end.
    [[nodiscard]] TextRead SkipToPrefix(std::string_view prefix, std::string& out);

private:
    std::string m_buffer; // the text up to its first zero byte
    std::size_t m_cursor = 0;
};

// One file of the manifest's file list.
struct ManifestEntry {
    static constexpr std::size_t kMaxLine = 255;
    static constexpr std::size_t kMaxDigest = 51;
    static constexpr std::size_t kMaxField = 255;

    std::string digest;
    std::string path;
    std::string url;
    // A signed release's fields: "sha256:HEX" (lowercase hex), or empty, and
    // "length:N", or -1.
    std::string sha256;
    std::int64_t length = -1;

    // Archives are named by ".zip" or "dv1" anywhere in the address.
    bool IsArchive() const;
    bool operator==(const ManifestEntry&) const = default;
};

// Splits an entry line into its three white-space separated fields (and a
// signed release's "sha256:HEX" and "length:N" when they are there). Lines
// longer than 255 bytes, fields over their limits, lines with fewer than three
// fields and paths that leave the installation folder give nothing: such an
// entry is skipped.
[[nodiscard]] std::optional<ManifestEntry> ParseEntryLine(std::string_view line);

// The file list of a manifest, as the launcher reads it: the lines between
// "[FILE_LIST_BEGIN]" (a line starting with it, any case) and a line that is
// "[FILE_LIST_END]" (or the end), lines starting with "//" left out.
struct ManifestFiles {
    bool hasList = false; // the list's start was found
    std::vector<ManifestEntry> entries; // in list order
    int skipped = 0; // lines that are not entries
};
ManifestFiles ReadManifestFiles(std::string text);

} // namespace vantor
