#pragma once

#include "common/native_path.h"

#include <string>
#include <vector>

namespace vantor {

// One game of a personal list; all texts empty and mark 0 is a removed game.
struct PersonalGameEntry {
    int mark = 0;
    std::string pageUrl;
    std::string name;
    std::string category;

    bool IsBlank() const { return mark == 0 && pageUrl.empty() && name.empty() && category.empty(); }
};

// The favourites or the recently played games, oldest first, saved after every change.
class CPersonalGameList {
public:
    static constexpr int kStep = 3000;

    // What RemoveGame found, by the list's own numbers.
    enum class Removal : int { Removed = 0, NotListed = 1 };

    // Reads the list (none yet: empty); the number of entries.
    int LoadGames(const NativePath& path);
    // Adds the game unless an entry with this page URL exists; returns the entry.
    const PersonalGameEntry& AddGame(const std::string& pageUrl, const std::string& name, const std::string& category);
    // Blanks the first entry with this page URL: Removed, or NotListed when
    // there is none.
    [[nodiscard]] Removal RemoveGame(const std::string& pageUrl);
    // Rewrites the file; a crash while saving leaves the previous file whole.
    // False when it could not be written.
    [[nodiscard]] bool SaveGames() const;
    // The game becomes the newest entry, and the list is saved (false when it
    // could not be).
    [[nodiscard]] bool MoveToEnd(const std::string& pageUrl, const std::string& name, const std::string& category);

    // The entries newest first, removed ones left out.
    std::vector<const PersonalGameEntry*> Listing() const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    const PersonalGameEntry& Entry(int i) const { return m_entries[static_cast<std::size_t>(i)]; }
    const NativePath& Path() const { return m_path; }

    // The file's text for the current entries.
    std::string Serialize() const;

private:
    NativePath m_path;
    std::vector<PersonalGameEntry> m_entries;
};

} // namespace vantor
