#pragma once

#include "core/text_utils.h"
#include "games/catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

struct SearchResult {
    std::string keyword; // as normalised: the hint becomes 美女, search_key_none nothing
    std::string category; // as normalised: 所有游戏 becomes 所有
    std::string title;
    std::vector<const GameRecord*> rows;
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
