#pragma once

#include <optional>
#include <string>

namespace vantor {

// The user's folders by the XDG base directory and user-dirs rules, read
// from the environment (native paths ending with '/'). Tests point them at
// temporary folders by setting HOME and the XDG variables. HOME counts only
// when it is absolute and an existing folder of the user's own; unset, the
// account's home from the user database stands for it, and set to anything
// else too, but then it is named in `refusedHome` (a cleaner takes nothing
// of such a home). An XDG variable that is relative, "/", the home or a
// folder above it is ignored for its default.
struct XdgFolders {
    std::string home; // $HOME, else the account's home
    std::optional<std::string> refusedHome; // $HOME when it was set (maybe empty) and did not count
    std::string dataHome; // $XDG_DATA_HOME, else ~/.local/share/
    std::string configHome; // $XDG_CONFIG_HOME, else ~/.config/
    std::string cacheHome; // $XDG_CACHE_HOME, else ~/.cache/

    static XdgFolders FromEnvironment();

    // The user's Trash (freedesktop rules): $XDG_DATA_HOME/Trash/.
    std::string Trash() const { return dataHome + "Trash/"; }

    // The desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs in the config
    // folder ("$HOME/..." or absolute), else ~/Desktop/.
    std::string Desktop() const;
};

} // namespace vantor
