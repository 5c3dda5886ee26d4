#pragma once

#include "core/text_utils.h"
#include "games/catalogue.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The games a search found, in order. A whole list stands for all its
// records (nothing is kept per game: the list of every game of a catalogue of
// a million costs no more than one of ten); games picked one by one are kept
// as pointers into their lists. Valid while the catalogue is.
class GameRows {
public:
    // Every record of `list`, from its last back when `lastFirst`.
    void AddList(const CGameList& list, bool lastFirst);
    void Add(const GameRecord* record);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const GameRecord* operator[](std::size_t i) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const GameRecord*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = const GameRecord*;
        const_iterator() = default;
        const GameRecord* operator*() const { return (*m_rows)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        friend class GameRows;
        const_iterator(const GameRows* rows, std::size_t at) : m_rows(rows), m_at(at) {}
        const GameRows* m_rows = nullptr;
        std::size_t m_at = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    // Rows [start, start + count): of a whole list, or of m_picked from `picked`.
    struct Piece {
        std::size_t start = 0;
        std::size_t count = 0;
        const CGameList* list = nullptr;
        bool lastFirst = false;
        std::size_t picked = 0;
    };
    std::vector<Piece> m_pieces;
    std::vector<const GameRecord*> m_picked;
    std::size_t m_size = 0;
};

struct SearchResult {
    std::string keyword; // as normalised: the hint becomes 美女, search_key_none nothing
    std::string category; // as normalised: 所有游戏 becomes 所有
    std::string title;
    GameRows rows;
    // The "nothing found" message is due (never for a tag search).
    bool notFound = false;
};

// The search box's hint, and the message shown when a search finds nothing (GBK).
std::string SearchHint();
std::string NotFoundMessage();

// Finds games by keyword words (all must occur in the name), by category, or
// by tag ("标签:" + tag): rows from the extra lists (each from its last record
// back) first, then from the main catalogue in file order.
SearchResult SearchGames(const GameCatalogue& catalogue, std::string keyword, std::string category);

} // namespace vantor
