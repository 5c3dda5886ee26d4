#pragma once

#include "filework/file_operation.h"
#include "filework/folder_walk.h"

#include <functional>
#include <string>

namespace vantor {

// A rule's own check of an entry reached again (e.g. still old enough to be
// junk), with its native path and what it is now; none: every entry passes.
using StillListed = std::function<bool(const std::string& nativePath, const EntryInfo& now)>;

// A listed entry reached again from its root one name at a time, no link
// followed on the way: the folder that holds it, its name and its status now.
struct ReachedEntry {
    fs::Folder folder;
    std::string name;
    EntryInfo now;
};

// Done when the entry is still the one listed (same device, inode, kind and
// owner, and still passing `still`); Changed when it is gone or another
// entry stands at its name. Every act below starts here.
[[nodiscard]] ActResult ReachListed(const ListedEntry& entry, const StillListed& still, ReachedEntry& out);

// The listed entry reached again and opened for reading through its folder's
// handle: Done only when it is a regular file and the file opened is the
// one listed (Failed when it cannot be opened as one, Changed otherwise).
// `still` is asked, as for the other acts, between the reach and the open.
[[nodiscard]] ActResult OpenListedFile(
    const ListedEntry& entry, ReachedEntry& at, fs::InputFile& in, const StillListed& still = {});

// Deletes the listed entry (unlinkat in its folder).
[[nodiscard]] ActResult DeleteListed(const ListedEntry& entry, const StillListed& still = {});
// Moves the listed entry into the Trash at `trashFolder` (freedesktop rules);
// an entry inside that Trash already stays where it is.
[[nodiscard]] ActResult TrashListed(
    const ListedEntry& entry, const NativePath& trashFolder, const StillListed& still = {});

} // namespace vantor
