#pragma once

#include "common/file_system.h"

#include <string>

namespace vantor::fs {

// Moves an entry of `folder` into the user's Trash by the freedesktop rules:
// `trashFolder` (e.g. $XDG_DATA_HOME/Trash/, made 0700 with its files/ and
// info/ when missing) when it is on the entry's file system, else the
// .Trash-UID folder at the top of the entry's own file system. The entry's
// .trashinfo (its absolute path `fullPath`, and the time) is written first
// and exclusively; the entry is then renamed into files/ under the same name
// without replacing anything. False, with nothing left behind, on any fault.
[[nodiscard]] bool MoveToTrash(
    const Folder& folder, const std::string& name, const std::string& fullPath, const std::string& trashFolder);

} // namespace vantor::fs
