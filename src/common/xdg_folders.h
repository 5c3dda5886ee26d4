#pragma once

#include "common/native_path.h"

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// Why a folder that holds others' files, or the system's, is no root of a
// tool that cleans (English, for standard error).
inline constexpr std::string_view kHoldsMoreThanTheUsers = "it holds more than the user's own files";

// The user's folders by the XDG base directory and user-dirs rules, read
// from the environment (native paths ending with '/'). Tests point them at
// temporary folders by setting HOME and the XDG variables. HOME counts only
// when it is absolute and an existing folder of the user's own; unset, the
// account's home from the user database stands for it, and set to anything
// else too, but then it is named in `refusedHome` (a cleaner takes nothing
// of such a home). An XDG variable that is relative, "/", the home or a
// folder above it is ignored for its default.
struct XdgFolders {
    NativePath home; // $HOME, else the account's home
    std::optional<NativePath> refusedHome; // $HOME when it was set (maybe empty) and did not count
    NativePath dataHome; // $XDG_DATA_HOME, else ~/.local/share/
    NativePath configHome; // $XDG_CONFIG_HOME, else ~/.config/
    NativePath cacheHome; // $XDG_CACHE_HOME, else ~/.cache/

    static XdgFolders FromEnvironment();

    // The user's Trash (freedesktop rules): $XDG_DATA_HOME/Trash/.
    NativePath Trash() const { return dataHome / "Trash/"; }
    // The same when a tool acting for the user may move files there (and
    // make it): not with a HOME refused (unless XDG_DATA_HOME names the data
    // folder), and only where WhyNotTheUsers finds nothing against the data
    // folder and the Trash; else empty, with the reason (English) in `why`.
    NativePath UsableTrash(std::string& why) const;

    // Why `folder` is no folder of the running user's, where a tool may clean
    // or make a Trash (English), or empty. It is judged where it is, or would
    // be made (its nearest existing folder's real path and the names still
    // missing): "/" or a folder at the top of the tree (/mnt, /work:
    // everything below it; `accountHome` itself may be one, as root's
    // /root, unless `homeItself`), with `homeItself` `accountHome` or a
    // folder above it, a folder in the system's folders (/usr/, /opt/, /srv/,
    // /var/...: even root's own files there are the system's), a nearest
    // existing folder of another user's, or a folder on the way that
    // another user owns or others may write without the sticky bit (whoever
    // may write there could swap the folder for a link).
    static std::string_view WhyNotTheUsers(const NativePath& folder, const NativePath& accountHome, bool homeItself);
    // The account's home from the user database, in its one spelling (empty
    // when it has none).
    static NativePath AccountHomeFolder();

    // The desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs in the config
    // folder ("$HOME/..." or absolute), else ~/Desktop/.
    NativePath Desktop() const;
};

} // namespace vantor
