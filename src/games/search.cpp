#include "games/search.h"

#include "core/byte_scan.h"
#include "core/charsets.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cstring>

namespace vantor {

namespace {

// The records of one list whose names hold every word. The first word is
// found by scanning each name block once (far faster than a record-by-record
// walk), each hit checked for its character boundary; the other words are
// then looked for only in the names that hold the first.
std::vector<char> namesHoldingAll(const CGameList& list, const std::vector<std::string>& words)
{
    const std::size_t n = static_cast<std::size_t>(list.Count());
    std::vector<std::string_view> needed;
    for (const std::string& word : words)
        if (!word.empty())
            needed.push_back(word);
    if (needed.empty())
        return std::vector<char>(n, 1);
    std::vector<char> keep(n, 0);
    const std::string_view first = needed.front();
    for (const CGameList::NameBlock& block : list.NameBlocks()) {
        const std::string_view names = block.Text();
        const auto& starts = block.starts;
        std::size_t from = 0;
        std::size_t r = 0; // hits come in increasing order, so the record only moves forward
        while (from < names.size()) {
            const std::size_t at = FindBytes(names, first, from);
            if (at == std::string_view::npos)
                break;
            while (starts[r + 1] <= at)
                ++r;
            const std::size_t nameStart = starts[r];
            const std::size_t nameEnd = starts[r + 1] - 1; // before the LF
            // A hit that straddles characters is looked for again further on
            // in the same name, in one walk over it; then on to the next record.
            const std::string_view name = names.substr(nameStart, nameEnd - nameStart);
            GbkBoundaryWalk walk(name);
            std::size_t pos = at - nameStart;
            while (pos != std::string_view::npos && !walk.IsBoundary(pos))
                pos = name.find(first, pos + 1);
            bool all = pos != std::string_view::npos;
            for (std::size_t w = 1; w < needed.size() && all; ++w)
                all = GbkContains(name, needed[w]);
            keep[static_cast<std::size_t>(block.firstRecord) + r] = static_cast<char>(all);
            from = nameEnd + 1;
        }
    }
    return keep;
}

} // namespace

std::string SearchHint() { return Gbk("输入关键字(多条件用空格分开:美女)"); }
std::string NotFoundMessage() { return Gbk("未找到满足条件的结果,请重新输入搜索关键字"); }

SearchResult SearchGames(const GameCatalogue& catalogue, std::string keyword, std::string category)
{
    static const std::string all = Gbk("所有");
    static const std::string tagPrefix = Gbk("标签:");
    if (keyword == SearchHint())
        keyword = Gbk("美女");
    if (keyword == "search_key_none")
        keyword.clear();
    if (category == Gbk("所有游戏"))
        category = all;

    SearchResult result;
    result.keyword = keyword;
    result.category = category;
    const CGameListSet& extra = catalogue.extraLists;
    const CGameList& main = catalogue.mainCatalogue;

    if (keyword.starts_with(tagPrefix)) {
        const std::string tag = keyword.substr(tagPrefix.size());
        result.title = Gbk("游戏标签:") + tag;
        for (int l = 0; l < extra.Count(); ++l) {
            const CGameList& list = extra.List(l);
            const std::vector<char> named = namesHoldingAll(list, {tag});
            for (int i = list.Count() - 1; i >= 0; --i)
                if (list.Record(i).Tag() == tag || named[static_cast<std::size_t>(i)])
                    result.rows.push_back(&list.Record(i));
        }
        const std::vector<char> named = namesHoldingAll(main, {tag});
        for (int i = 0; i < main.Count(); ++i)
            if (named[static_cast<std::size_t>(i)])
                result.rows.push_back(&main.Record(i));
        return result;
    }

    std::vector<std::string> words;
    if (!keyword.empty()) {
        CFieldArray fields;
        const int n = fields.SplitSkipEmpty(keyword, ' ');
        for (int i = 0; i < n; ++i)
            words.push_back(fields[i]);
    }

    for (int l = 0; l < extra.Count(); ++l) {
        const CGameList& list = extra.List(l);
        if (keyword.empty()) {
            const bool every = category.empty() || category == all;
            for (int i = list.Count() - 1; i >= 0; --i)
                if (every || list.Record(i).Category() == category)
                    result.rows.push_back(&list.Record(i));
            continue;
        }
        const std::vector<char> named = namesHoldingAll(list, words);
        const bool every = category == all;
        for (int i = list.Count() - 1; i >= 0; --i)
            if (named[static_cast<std::size_t>(i)] && (every || list.Record(i).Category() == category))
                result.rows.push_back(&list.Record(i));
    }

    if (!keyword.empty()) {
        result.title = Gbk("游戏搜索:") + category + "|" + keyword;
        const bool every = category.find(all) != std::string::npos;
        const std::vector<char> named = namesHoldingAll(main, words);
        for (int i = 0; i < main.Count(); ++i)
            if (named[static_cast<std::size_t>(i)] && (every || main.Record(i).Category() == category))
                result.rows.push_back(&main.Record(i));
    } else if (!category.empty() && category != all) {
        result.title = category + Gbk("游戏列表");
        for (int i = 0; i < main.Count(); ++i)
            if (main.Record(i).Category() == category)
                result.rows.push_back(&main.Record(i));
    } else {
        result.title = Gbk("所有游戏列表");
        for (int i = 0; i < main.Count(); ++i)
            result.rows.push_back(&main.Record(i));
    }
    result.notFound = result.rows.empty();
    return result;
}

} // namespace vantor
