#pragma once

#include "common/file_system.h"
#include "filework/tick_rows.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vantor {

// What the walk knows of an entry that is not a folder, read without
// following a symbolic link (kind File, Link or Other: sockets, pipes, devices).
using EntryInfo = fs::EntryStatus;

// Where a walk reports, called on the walking thread: rows in the order they
// are found, and the texts of the status line (GBK).
class IScanSink {
public:
    virtual ~IScanSink() = default;
    virtual void AddRow(FileRow row) = 0;
    virtual void SetStatus(const std::string& text) = 0;
};

// The counts of one walk; bytes is the sum of the listed files' sizes.
struct ScanCounts {
    int filesSeen = 0;
    int filesListed = 0;
    std::int64_t bytes = 0;
};

struct ScanRules {
    // Whether an entry belongs in the list (native path).
    std::function<bool(const std::string& nativePath, const EntryInfo& info)> fileTest;
    // Whether a folder is worth entering (native path ending with '/'); none: every folder.
    std::function<bool(const std::string& nativeFolder)> enterFolder {};
    // The text after every 51st file of a level (GBK); none: ScanProgressText.
    std::function<std::string(int filesSeen, int filesListed, const std::string& folder)> progressText {};
    // Whether a stopped walk writes ScanStoppedText on its way out.
    bool tellStop = true;
};

// The kernel's own views (/proc/, /sys/, /dev/, /run/): a walk never enters them.
bool IsVirtualFolder(std::string_view nativeFolder);

// The text after every 51st file of a folder level (GBK).
std::string ScanProgressText(int filesSeen, int filesListed, const std::string& folder);
// The text written when a walk is stopped (GBK).
std::string ScanStoppedText();

// Walks `nativeFolder` (ending with '/') depth first, in the order the folder
// lists its entries: every entry that is not a folder counts as seen and is
// listed (unticked) when the file test passes. A symbolic link is tested as
// the entry it is and never entered; /proc, /sys, /dev and /run are never
// entered; a folder that cannot be read holds nothing. `stop` is looked at
// before every entry.
void ScanFolder(const std::string& nativeFolder, const ScanRules& rules, IScanSink& sink, ScanCounts& counts,
    const std::atomic<bool>& stop);

} // namespace vantor
