#pragma once

#include "common/native_path.h"

#include <string>

namespace vantor::linux_settings {

// The service manager's drop-ins that make shutting down fast: processes
// get `userSeconds` (the user's manager) and `systemSeconds` (the system's)
// to end before they are killed. Folders are native, ending with '/':
// `userConfig` is the user's config folder ($XDG_CONFIG_HOME), `systemConfig`
// the system's (/etc/), written only where the program may write.
struct ShutdownDropIns {
    NativePath userConfig;
    NativePath systemConfig;

    // The drop-in files.
    NativePath UserFile() const { return userConfig / "systemd/user.conf.d/vantor-fast-shutdown.conf"; }
    NativePath SystemFile() const { return systemConfig / "systemd/system.conf.d/vantor-fast-shutdown.conf"; }

    // Writes both drop-ins (true when the user's was written).
    [[nodiscard]] bool MakeFast(int userSeconds, int systemSeconds) const;
    // Removes them: the managers' own defaults apply again.
    void Restore() const;
};

// Empties the desktop's list of recently used files
// ($XDG_DATA_HOME/recently-used.xbel, native folder ending with '/'), leaving a
// valid empty list.
[[nodiscard]] bool ClearRecentlyUsed(const NativePath& dataHome);
// The text of an empty recently-used list.
std::string EmptyRecentlyUsed();

} // namespace vantor::linux_settings
