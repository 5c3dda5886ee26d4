#pragma once

#include "common/native_path.h"

#include <string>
#include <string_view>

namespace vantor {

// Games' saved progress (the Flash player's local shared objects), kept by
// the program apart from the games' files, so it outlives a game file that
// is cleared and downloaded again, an update, and the player's address.
// One file a game in one private folder: `<game file name>.json` (a name too
// long for that: '@' and its SHA-256), a JSON object of the player's storage keys and
// their values (text); and `player-port`.
class GameSaves {
public:
    // `nativeFolder` ends with '/'; it is made (private) at the first store.
    explicit GameSaves(NativePath folder);

    // $XDG_DATA_HOME/vantor/saves/.
    static NativePath DefaultFolder();

    const NativePath& Folder() const { return m_folder; }

    // A game's saves as a compact JSON object text: "{}" when it has none.
    // Empty when a save file is there but cannot be read: the game then
    // starts without them and nothing is written over it.
    std::string Load(std::string_view gameFile) const;

    // Replaces a game's saves with a JSON object whose values are all text.
    // False for anything else, for more than kMaxBytes, for a game file name
    // that is not a plain name, when the present file cannot be read, or
    // when the new one cannot be written.
    [[nodiscard]] bool Store(std::string_view gameFile, std::string_view json) const;

    // The port the player's server had last time (0 when none is known),
    // kept beside the saves: taken again when it is free, so the games'
    // pages keep their addresses and the browser keeps no copies of their
    // storage under other ones.
    int LastPort() const;
    void RememberPort(int port) const;

    static constexpr std::size_t kMaxBytes = 8u << 20;

private:
    NativePath m_folder;
};

// Whether a name is one the program gives game files: letters, digits, '.',
// '_' and '-', no "..", at most 255 bytes.
bool IsPlainGameFileName(std::string_view name);

} // namespace vantor
