#include "games/search.h"

#include "core/charsets.h"
#include "core/text_utils.h"
#include "games/byte_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor {

namespace {

// GbkContains(name, word) for a name of the text that ends at `textEnd`. A
// name of up to 32 bytes, with 33 bytes of text from its start, is searched
// in two blocks of sixteen: the starts of its first two bytes found at once,
// then only those compared (short names are most of a catalogue).
bool nameHolds(std::string_view name, std::string_view word, const char* textEnd)
{
#if defined(__SSE2__)
    const std::size_t n = name.size();
    const std::size_t w = word.size();
    if (w >= 2 && w <= n && n <= 32 && textEnd - name.data() >= 33) {
        const char* p = name.data();
        const __m128i first = _mm_set1_epi8(word[0]);
        const __m128i second = _mm_set1_epi8(word[1]);
        const auto starts = [&](const char* at) {
            const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), first);
            const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), second);
            return std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(a, b))));
        };
        // Starts 0..n-w only: the word lies inside the name.
        std::uint64_t mask = (starts(p) | (starts(p + 16) << 16)) & ((std::uint64_t(1) << (n - w + 1)) - 1);
        if (mask == 0)
            return false;
        GbkBoundaryWalk walk(name);
        for (; mask != 0; mask &= mask - 1) {
            const auto at = static_cast<std::size_t>(__builtin_ctzll(mask));
            if (std::memcmp(p + at, word.data(), w) == 0 && walk.IsBoundary(at))
                return true;
        }
        return false;
    }
#endif
    (void)textEnd;
    return GbkContains(name, word);
}

// Marks the records of one part whose names hold every word. The first word
// is found by scanning the part's text once (far faster than a record-by-
// record walk); a hit counts only inside a name and on a character boundary.
// The other words are then looked for only in the names that hold the first.
void markPart(const CGameList::Part& part, const std::vector<std::string_view>& needed, std::vector<char>& keep)
{
    const std::string_view text = part.text;
    const LargeBuffer<GameRecord>& records = *part.records;
    const std::size_t count = records.Size();
    if (count == 0)
        return;
    const std::string_view first = needed.front();
    std::size_t r = 0; // hits come in increasing order, so the record only moves forward
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = FindBytes(text, first, from);
        if (at == std::string_view::npos)
            break;
        const char* hit = text.data() + at;
        // The last record whose line starts at or before the hit (when the
        // hit lies before that line's name, it is in no name at all).
        while (r + 1 < count && records[r + 1].LineStart() <= hit)
            ++r;
        const std::string_view name = records[r].Name();
        const std::size_t nameEnd = static_cast<std::size_t>(name.data() + name.size() - text.data());
        if (hit < name.data() || at + first.size() > nameEnd) {
            from = at + 1; // in another field of the line, or across fields
            continue;
        }
        // A hit that straddles characters is looked for again further on in
        // the same name, in one walk over it; then on to the next record.
        GbkBoundaryWalk walk(name);
        std::size_t pos = static_cast<std::size_t>(hit - name.data());
        while (pos != std::string_view::npos && !walk.IsBoundary(pos))
            pos = name.find(first, pos + 1);
        bool all = pos != std::string_view::npos;
        for (std::size_t w = 1; w < needed.size() && all; ++w)
            all = nameHolds(name, needed[w], text.data() + text.size());
        keep[static_cast<std::size_t>(part.firstRecord) + r] = static_cast<char>(all);
        from = nameEnd;
    }
}

// The records of one list whose names hold every word; the parts of a large
// list are searched side by side.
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
    std::array<std::thread, CGameList::kMostParts> others;
    for (int p = 1; p < list.PartCount(); ++p)
        others[static_cast<std::size_t>(p)] = std::thread([&, p] { markPart(list.GetPart(p), needed, keep); });
    if (list.PartCount() > 0)
        markPart(list.GetPart(0), needed, keep);
    for (int p = 1; p < list.PartCount(); ++p)
        others[static_cast<std::size_t>(p)].join();
    return keep;
}

} // namespace

std::string SearchHint() { return Gbk("输入关键字(多条件用空格分开:美女)"); }
std::string NotFoundMessage() { return Gbk("未找到满足条件的结果,请重新输入搜索关键字"); }

void GameRows::AddList(const CGameList& list, bool lastFirst)
{
    const auto count = static_cast<std::size_t>(list.Count());
    if (count == 0)
        return;
    m_pieces.push_back({m_size, count, &list, lastFirst, 0});
    m_size += count;
}

void GameRows::Add(const GameRecord* record)
{
    if (m_pieces.empty() || m_pieces.back().list != nullptr)
        m_pieces.push_back({m_size, 0, nullptr, false, m_picked.size()});
    m_picked.push_back(record);
    ++m_pieces.back().count;
    ++m_size;
}

const GameRecord* GameRows::operator[](std::size_t i) const
{
    // The last piece that starts at or before i.
    const auto after = std::upper_bound(
        m_pieces.begin(), m_pieces.end(), i, [](std::size_t at, const Piece& p) { return at < p.start; });
    const Piece& piece = *std::prev(after);
    const std::size_t within = i - piece.start;
    if (piece.list == nullptr)
        return m_picked[piece.picked + within];
    return &piece.list->Record(static_cast<int>(piece.lastFirst ? piece.count - 1 - within : within));
}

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
                    result.rows.Add(&list.Record(i));
        }
        const std::vector<char> named = namesHoldingAll(main, {tag});
        for (int i = 0; i < main.Count(); ++i)
            if (named[static_cast<std::size_t>(i)])
                result.rows.Add(&main.Record(i));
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
            if (category.empty() || category == all) {
                result.rows.AddList(list, true);
                continue;
            }
            for (int i = list.Count() - 1; i >= 0; --i)
                if (list.Record(i).Category() == category)
                    result.rows.Add(&list.Record(i));
            continue;
        }
        const std::vector<char> named = namesHoldingAll(list, words);
        const bool every = category == all;
        for (int i = list.Count() - 1; i >= 0; --i)
            if (named[static_cast<std::size_t>(i)] && (every || list.Record(i).Category() == category))
                result.rows.Add(&list.Record(i));
    }

    if (!keyword.empty()) {
        result.title = Gbk("游戏搜索:") + category + "|" + keyword;
        const bool every = category.find(all) != std::string::npos;
        const std::vector<char> named = namesHoldingAll(main, words);
        // Few records are marked: the marks are skipped a block at a time.
        const char* const marks = named.data();
        const char* const end = marks + named.size();
        for (const char* at = marks;
             at != end && (at = static_cast<const char*>(std::memchr(at, 1, std::size_t(end - at)))) != nullptr; ++at) {
            const GameRecord& record = main.Record(static_cast<int>(at - marks));
            if (every || record.Category() == category)
                result.rows.Add(&record);
        }
    } else if (!category.empty() && category != all) {
        result.title = category + Gbk("游戏列表");
        // Part by part: a record found by its number walks the parts.
        for (int p = 0; p < main.PartCount(); ++p) {
            const LargeBuffer<GameRecord>& records = *main.GetPart(p).records;
            for (std::size_t i = 0; i < records.Size(); ++i)
                if (records[i].Category() == category)
                    result.rows.Add(&records[i]);
        }
    } else {
        result.title = Gbk("所有游戏列表");
        result.rows.AddList(main, false);
    }
    result.notFound = result.rows.empty();
    return result;
}

} // namespace vantor
