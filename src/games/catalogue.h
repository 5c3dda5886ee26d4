#pragma once

#include "common/install_folder.h"
#include "core/main_htm_keys.h"
#include "games/large_buffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantor {

// One game of the catalogue: views of the fields of its line in the text of
// the list that owns it (GBK). Records never change after loading. The
// fields of a line lie one after another, a tab between each, so a record
// keeps where its line starts and the field lengths: 16 bytes a game. A field
// too long for its 16-bit length is measured when asked for: every field ends
// at the first tab, line break or NUL after its start (the text of a list
// always ends with a NUL).
class GameRecord {
public:
    GameRecord() = default;
    // `fields`: the line's fields in file order, each right after the previous
    // one and its tab; `count` of them (3 or 4).
    GameRecord(bool mainCatalogue, const std::string_view* fields, int count)
        : m_line(fields[0].data()),
          m_length {length(fields[0]), length(fields[1]), length(fields[2]),
              mainCatalogue   ? kMainCatalogue
                  : count > 3 ? length(fields[3])
                              : std::uint16_t(0)}
    {
    }

    std::string_view Name() const { return isMain() ? field(1) : field(0); }
    std::string_view PageUrl() const { return isMain() ? field(2) : field(1); }
    std::string_view Category() const { return isMain() ? field(0) : field(2); }
    // Always empty in the main catalogue.
    std::string_view Tag() const { return isMain() || m_length[3] == 0 ? std::string_view() : field(3); }
    // Where the record's line starts in the list's text (its first field).
    const char* LineStart() const { return m_line; }

private:
    // The fourth length of a main-catalogue record, whose layout has no tag.
    static constexpr std::uint16_t kMainCatalogue = 0xFFFF;
    // A field of this length or longer: measured when asked for.
    static constexpr std::uint16_t kLong = 0xFFFE;
    static std::uint16_t length(std::string_view field)
    {
        return field.size() < kLong ? static_cast<std::uint16_t>(field.size()) : kLong;
    }
    bool isMain() const { return m_length[3] == kMainCatalogue; }
    std::size_t lengthAt(int k, const char* at) const { return m_length[k] != kLong ? m_length[k] : measure(at); }
    static std::size_t measure(const char* at);
    std::string_view field(int k) const
    {
        const char* at = m_line;
        for (int j = 0; j < k; ++j)
            at += lengthAt(j, at) + 1;
        return {at, lengthAt(k, at)};
    }

    const char* m_line = nullptr;
    std::uint16_t m_length[4] {};
};

// Counts names in order of first appearance: at most 500 distinct ones.
class CNameCounter {
public:
    static constexpr int kMaxNames = 500;
    struct Entry {
        int occurrences;
        std::string name;
    };

    static constexpr int kUnknown = -1;

    // Counts one occurrence; the name's entry, or kUnknown when it was not
    // counted (an empty name, or the table is full).
    int AddName(std::string_view name);
    // The same, `times` over, for a name AddName already gave the entry of
    // (kUnknown: counted in the total only).
    void AddEntry(int entry, int times = 1);
    void Clear();

    int Total() const { return m_total; }
    int Size() const { return static_cast<int>(m_entries.size()); }
    const Entry& At(int i) const { return m_entries[static_cast<std::size_t>(i)]; }

private:
    int m_total = 0;
    std::vector<Entry> m_entries;
    // Looked up by string_view without making a string. A loaded list feeds
    // each distinct name of a part through here once (AddEntry for the rest).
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
    // cannot be read gives an empty list. Names go to the counters. The file
    // is read and cut in `parts` parts side by side (at most kMostParts; 0:
    // one part for a small file, one a processor, at least two, for a large
    // one).
    void LoadFile(const NativePath& path, std::string_view key, Layout layout, CNameCounter& categories,
        CNameCounter* tags, int parts = 0);
    // An extra list from its descriptor line "v2,path,...", the path relative to `folder`.
    void LoadExtraList(const std::string& descriptor, const InstallFolder& folder, std::string_view extraKey,
        CNameCounter& categories, CNameCounter& tags);
    void Clear();

    const GameRecord* FindByPageUrl(std::string_view pageUrl) const;

    int Count() const { return static_cast<int>(m_partRecord[static_cast<std::size_t>(m_parts)]); }
    const GameRecord& Record(int i) const
    {
        auto at = static_cast<std::size_t>(i);
        std::size_t p = 0;
        while (at >= m_records[p].Size())
            at -= m_records[p++].Size();
        return m_records[p][at];
    }
    const std::string& Descriptor() const { return m_descriptor; }

    // One part of the list: the text its records were cut from (their names
    // lie in it, so searches scan it instead of going record by record) and
    // where its records begin. A large list is loaded in up to kMostParts
    // parts side by side, one a processor; a small one has one.
    static constexpr int kMostParts = 4;
    struct Part {
        std::string_view text;
        int firstRecord = 0;
        const LargeBuffer<GameRecord>* records = nullptr;
    };
    int PartCount() const { return m_parts; }
    Part GetPart(int p) const
    {
        const auto at = static_cast<std::size_t>(p);
        return {std::string_view(m_text.Data() + m_partBegin[at], m_partBegin[at + 1] - m_partBegin[at]),
            static_cast<int>(m_partRecord[at]), &m_records[at]};
    }

private:
    void clearRecords();

    std::string m_descriptor;
    LargeBuffer<char> m_text; // the unscrambled file, up to its first NUL
    // The records of each part of the file (a small file has one part),
    // where each part's text begins and the last ends, and the number of the
    // first record of each part (and the count of all after the last).
    std::array<LargeBuffer<GameRecord>, kMostParts> m_records;
    int m_parts = 0;
    std::array<std::size_t, kMostParts + 1> m_partBegin {};
    std::array<std::size_t, kMostParts + 1> m_partRecord {};
};

// The extra game lists: up to 20, in the order of their descriptor lines.
class CGameListSet {
public:
    static constexpr int kMaxLists = main_htm::ExtraGameLists.max;

    // Reads the descriptor lines of [GAME_D_LIST_BEGIN] in `mainHtm` and loads
    // each list; relative list paths are taken from `folder`.
    void LoadExtraLists(const NativePath& mainHtm, const InstallFolder& folder, std::string_view extraKey,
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
    void LoadMainCatalogue(const NativePath& path, std::string_view key);

    // The extra lists first (each from its last record back), then the main catalogue.
    const GameRecord* FindGame(std::string_view pageUrl) const;
};

} // namespace vantor
