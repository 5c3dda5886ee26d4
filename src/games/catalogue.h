#pragma once

#include "common/install_folder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor {

// One game of the catalogue. The texts are GBK and point into the text of
// the list that owns the record; records never change after loading.
struct GameRecord {
    std::string_view name;
    std::string_view pageUrl;
    std::string_view category;
    std::string_view tag; // always empty in the main catalogue
};

// Counts names in order of first appearance: at most 500 distinct ones.
class CNameCounter {
public:
    static constexpr int kMaxNames = 500;
    struct Entry {
        int occurrences;
        std::string name;
    };

    void AddName(std::string_view name);
    void Clear();

    int Total() const { return m_total; }
    int Size() const { return static_cast<int>(m_entries.size()); }
    const Entry& At(int i) const { return m_entries[static_cast<std::size_t>(i)]; }

private:
    int m_total = 0;
    std::vector<Entry> m_entries;
    // Looked up by string_view without making a string for each record.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_index;
};

// One loaded list of games, in file order; duplicates are kept.
class CGameList {
public:
    enum class Layout { MainCatalogue, ExtraList };

    // Loads a list file: `key` unscrambles it (empty: plain text). A file that
    // cannot be read gives an empty list. Names go to the counters.
    int LoadFile(
        const std::string& path, std::string_view key, Layout layout, CNameCounter& categories, CNameCounter* tags);
    // An extra list from its descriptor line "v2,path,...", the path relative to `folder`.
    int LoadExtraList(const std::string& descriptor, const InstallFolder& folder, std::string_view extraKey,
        CNameCounter& categories, CNameCounter& tags);
    void Clear();

    const GameRecord* FindByPageUrl(std::string_view pageUrl) const;

    int Count() const { return static_cast<int>(m_records.size()); }
    const GameRecord& Record(int i) const { return m_records[static_cast<std::size_t>(i)]; }
    const std::vector<GameRecord>& Records() const { return m_records; }
    const std::string& Descriptor() const { return m_descriptor; }

    // All names in one text, each followed by a LF, and where each begins:
    // searches scan this instead of record by record.
    const std::string& NameText() const { return m_names; }
    const std::vector<std::uint32_t>& NameStarts() const { return m_nameStarts; }

private:
    std::string m_descriptor;
    std::string m_text;
    std::vector<GameRecord> m_records;
    std::string m_names;
    std::vector<std::uint32_t> m_nameStarts;
};

// The extra game lists: up to 20, in the order of their descriptor lines.
class CGameListSet {
public:
    static constexpr int kMaxLists = 20;

    // Reads the descriptor lines of [GAME_D_LIST_BEGIN] in `mainHtm` and loads
    // each list; relative list paths are taken from `folder`.
    int LoadExtraLists(const std::string& mainHtm, const InstallFolder& folder, std::string_view extraKey,
        CNameCounter& categories, CNameCounter& tags);

    int Count() const { return m_count; }
    const CGameList& List(int i) const { return m_lists[static_cast<std::size_t>(i)]; }

private:
    int m_count = 0;
    std::array<CGameList, kMaxLists> m_lists;
};

// The whole catalogue as the game centre sees it.
struct GameCatalogue {
    CGameList mainCatalogue;
    CGameListSet extraLists;
    CNameCounter categories;
    CNameCounter tags;

    // Loads in the start order: the extra lists of data/main.htm, then data/gamelist.dat.
    void Load(const InstallFolder& folder, std::string_view catalogueKey, std::string_view extraKey);
    int LoadMainCatalogue(const std::string& path, std::string_view key);

    // The extra lists first (each from its last record back), then the main catalogue.
    const GameRecord* FindGame(std::string_view pageUrl) const;
};

} // namespace vantor
