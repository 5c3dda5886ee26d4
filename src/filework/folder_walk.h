#pragma once

#include "common/file_system.h"
#include "common/native_path.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vantor {

// What the walk knows of an entry that is not a folder, read without
// following a symbolic link (kind File, Link or Other: sockets, pipes, devices).
using EntryInfo = fs::EntryStatus;

// An entry a walk listed: its path (the file system's bytes), how much of
// the path names the walk's root, and what the entry was when listed. An act
// reaches it again from the root and acts only on that same entry.
struct ListedEntry {
    NativePath path;
    std::uint32_t rootLength = 0; // bytes of `path` naming the root, its '/' included
    EntryInfo status;

    std::string_view Root() const { return std::string_view(path.Bytes()).substr(0, rootLength); }
    std::string_view Relative() const { return std::string_view(path.Bytes()).substr(rootLength); }
};

// Where a walk reports, called on the walking thread: entries in the order
// they are found, and the texts of the status line (GBK).
class IScanSink {
public:
    virtual ~IScanSink() = default;
    virtual void AddRow(ListedEntry entry) = 0;
    virtual void SetStatus(const std::string& text) = 0;
};

// The counts of one walk; bytes is the sum of the listed files' sizes.
struct ScanCounts {
    int filesSeen = 0;
    int filesListed = 0;
    std::int64_t bytes = 0;
};

// An entry as the walk found it: its path (native), and the open folder
// that holds it with its name there. A test that reads the entry opens it
// by name in that folder, never by its path: a folder on the way swapped
// for a link since the walk entered it cannot lead the read elsewhere.
struct WalkedEntry {
    const std::string& path;
    const fs::Folder& folder;
    const std::string& name;
    const EntryInfo& info;
};

struct ScanRules {
    // Whether an entry belongs in the list.
    std::function<bool(const WalkedEntry& entry)> fileTest;
    // Whether a folder is worth entering (native path ending with '/'); none:
    // every folder. Called between reading the folder's status and opening it.
    std::function<bool(const std::string& nativeFolder)> enterFolder {};
    // The text after every 51st file of a level (GBK); none: ScanProgressText.
    std::function<std::string(int filesSeen, int filesListed, const std::string& folder)> progressText {};
    // Whether a stopped walk writes ScanStoppedText on its way out.
    bool tellStop = true;
    // Whether a root is opened through a link in its last name (a home
    // reached through a link); none: every root.
    std::function<bool(const std::string& nativeRoot)> followRootLink {};
    // Whether an entry that is not a folder could pass the file test at all,
    // told by its native path alone (a necessary condition of the test): an
    // entry that cannot is counted as seen without its status being read.
    // None: every entry's status is read.
    std::function<bool(const std::string& nativePath)> mayPass {};
};

// The kernel's own views (/proc/, /sys/, /dev/, /run/): a walk never enters them.
bool IsVirtualFolder(std::string_view nativeFolder);

// The text after every 51st file of a folder level (GBK).
std::string ScanProgressText(int filesSeen, int filesListed, const std::string& folder);
// The text written when a walk is stopped (GBK).
std::string ScanStoppedText();

// Walks `nativeFolder` (ending with '/') depth first, in the order the folder
// lists its entries: every entry that is not a folder counts as seen and is
// listed when the file test passes. Each folder is opened relative to its
// parent's handle without following a link, and only when it is still the
// folder whose status was read; a symbolic link is tested as the entry it
// is and never entered; a folder on another file system than the root (a
// mount) is not entered, nor are /proc, /sys, /dev and /run; a folder that
// cannot be read holds nothing. `stop` is looked at before every entry.
void ScanFolder(
    const NativePath& root, const ScanRules& rules, IScanSink& sink, ScanCounts& counts, const std::atomic<bool>& stop);

} // namespace vantor
