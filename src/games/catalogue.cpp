#include "games/catalogue.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/processors.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "games/byte_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

namespace vantor {

int CNameCounter::AddName(std::string_view name)
{
    ++m_total;
    if (name.empty() || Size() >= kMaxNames)
        return kUnknown;
    const auto it = m_index.find(name);
    if (it != m_index.end()) {
        ++m_entries[static_cast<std::size_t>(it->second)].occurrences;
        return it->second;
    }
    m_index.emplace(std::string(name), Size());
    m_entries.push_back({1, std::string(name)});
    return Size() - 1;
}

void CNameCounter::AddEntry(int entry, int times)
{
    m_total += times;
    if (entry != kUnknown && Size() < kMaxNames)
        m_entries[static_cast<std::size_t>(entry)].occurrences += times;
}

void CNameCounter::Clear()
{
    m_total = 0;
    m_entries.clear();
    m_index.clear();
}

std::size_t GameRecord::measure(const char* at)
{
    return std::strcspn(at, "\t\r\n"); // stops at the NUL too
}

void CGameList::Clear()
{
    m_descriptor.clear();
    clearRecords();
}

void CGameList::clearRecords()
{
    m_text.Release();
    for (auto& part : m_records)
        part.Release();
    m_parts = 0;
    m_partBegin = {};
    m_partRecord = {};
}

namespace {

// Below this a list is read and parsed in one piece; above it in parts side
// by side, one a processor (see partsFor).
constexpr std::size_t kPartedBytes = std::size_t(1) << 20;

// The distinct names of one part (categories or tags), with the number of
// records of each: the counters are then fed in file order after the parts
// are cut side by side, without touching the text again (unless they could
// fill up, which takes each record's name in turn).
class PartNames {
public:
    static constexpr std::uint16_t kUnlisted = 0xFFFF; // beyond the table: counted by its text

    std::uint16_t IdOf(std::string_view name)
    {
        const Key key = keyOf(name);
        const std::uint32_t hash = key.Hash();
        // The usual case, kept small enough to be inlined: a short name met
        // before, in its first slot.
        const Slot& slot = m_slots[hash & (m_slots.size() - 1)];
        const std::uint16_t id = slot.key == key && key.Whole() ? slot.id : lookUp(key, hash, name);
        if (id != kUnlisted)
            ++m_occurrences[id];
        return id;
    }
    // The id IdOf gave the name, or kUnlisted; counts nothing.
    std::uint16_t Find(std::string_view name) const
    {
        const Key key = keyOf(name);
        for (std::size_t i = key.Hash() & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.id == kUnlisted)
                return kUnlisted;
            if (slot.key == key && (key.Whole() || m_names[slot.id] == name))
                return slot.id;
        }
    }
    std::string_view Name(std::uint16_t id) const { return m_names[id]; }
    // How many records of the part have the name.
    int Occurrences(std::uint16_t id) const { return static_cast<int>(m_occurrences[id]); }
    int Count() const { return static_cast<int>(m_names.size()); }

private:
    // A name's length and at most its first and last eight bytes, read in
    // whole words that never reach past it. For names of up to sixteen
    // bytes (categories and tags are short) the key is the name itself:
    // equal keys are equal names, and the text is never compared.
    static constexpr std::size_t kNoName = ~std::size_t(0);
    struct Key {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::size_t size = 0;
        bool Whole() const { return size <= 16; }
        bool operator==(const Key&) const = default;
        std::uint32_t Hash() const
        {
            const std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ size) * 0xFF51AFD7ED558CCDULL;
            return static_cast<std::uint32_t>(mixed >> 32);
        }
    };
    static Key keyOf(std::string_view name)
    {
        Key key;
        const std::size_t n = key.size = name.size();
        const char* p = name.data();
        if (n >= 8) {
            key.head = load<std::uint64_t>(p);
            key.tail = load<std::uint64_t>(p + n - 8);
        } else if (n >= 4) {
            key.head = load<std::uint32_t>(p);
            key.tail = load<std::uint32_t>(p + n - 4);
        } else if (n > 0) {
            // Bytes 0, n/2 and n-1 are every byte of a name this short. An
            // empty name may have no bytes at all (no pointer to read from).
            key.head = static_cast<unsigned char>(p[0]) | (std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8)
                | (std::uint64_t(static_cast<unsigned char>(p[n - 1])) << 16);
        }
        return key;
    }
    template <typename Word> static Word load(const char* p)
    {
        Word word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    // The rest, out of line: a new name, a name in a later slot, a long name
    // (compared with its copy: the line it came from is long out of the cache).
    __attribute__((noinline)) std::uint16_t lookUp(const Key& key, std::uint32_t hash, std::string_view name)
    {
        for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.id == kUnlisted) {
                if (m_names.size() >= kMaxNames)
                    return kUnlisted;
                const auto id = static_cast<std::uint16_t>(m_names.size());
                slot = {key, id};
                m_names.emplace_back(name);
                m_occurrences.push_back(0);
                if (m_names.size() * 2 > m_slots.size())
                    grow();
                return id;
            }
            if (slot.key == key && (key.Whole() || m_names[slot.id] == name))
                return slot.id;
        }
    }
    // Twice the slots, at most half of them taken: a part of a few names
    // keeps a small table.
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.id == kUnlisted)
                continue;
            std::size_t i = slot.key.Hash() & (m_slots.size() - 1);
            while (m_slots[i].id != kUnlisted)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }

    static constexpr std::size_t kMaxNames = 4096;
    struct Slot {
        Key key {0, 0, kNoName}; // matches no name
        std::uint16_t id = kUnlisted;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(64);
    std::vector<std::string> m_names;
    std::vector<std::uint32_t> m_occurrences;
};

// One part of a list as cut: its records, and the tables of its categories
// and tags.
struct ParsedPart {
    LargeBuffer<GameRecord> records;
    PartNames categories;
    PartNames tags;
};

// Cuts lines into records as their bytes arrive. A line runs up to the next
// CR or LF (empty lines are skipped); its fields are split at tabs, at most
// four, and a tab at the very end adds no field. Everything is written through
// the cutter's own cursors into its part's arrays: two cutters on two threads
// share no cache line while they work.
class LineCutter {
public:
    // Cuts the text of `base` from `begin`; at most `most` bytes of it. `key`
    // (from the text's first byte on) unscrambles what FeedScrambled cuts.
    LineCutter(
        char* base, std::size_t begin, std::size_t most, CGameList::Layout layout, bool withTags, std::string_view key)
        : m_base(base), m_main(layout == CGameList::Layout::MainCatalogue), m_withTags(withTags), m_pos(begin)
    {
        // The key repeated to at least 64 bytes past any place in it: a block
        // of 64 is unscrambled with one stretch of it. No key: zeros.
        m_keySize = std::max<std::size_t>(key.size(), 1);
        while (m_pattern.size() < m_keySize + 64)
            m_pattern += key.empty() ? std::string_view("\0", 1) : key;
        // Room for the most a part can hold: a record takes at least two tabs
        // and a line break.
        const std::size_t records = most / 3 + 1;
        m_part.records.Reserve(records);
        m_cursor = {begin, begin, {}, 0, m_part.records.Data()};
    }

    // Cuts the bytes up to `end` (the line that runs past it waits for more).
    void Feed(std::size_t end) { feed(end, PlainScan {}); }
    // The same for bytes just read: they are unscrambled as they are cut. The
    // text ends at a NUL among them: returns where (the cutting stops there),
    // or npos.
    std::size_t FeedScrambled(std::size_t end)
    {
        feed(end, UnscrambleScan {m_pattern.data(), m_keySize, m_pos % m_keySize});
        return m_pos < end ? m_pos : std::string_view::npos;
    }

    // The text ends at `end`: the last line is cut, and the part handed over.
    ParsedPart Finish(std::size_t end)
    {
        Feed(end);
        Cursor c = m_cursor;
        endLine(c, end);
        m_part.records.Grow(static_cast<std::size_t>(c.recordOut - m_part.records.Data()));
        return std::move(m_part);
    }

private:
    // The scans of the feeds, sixteen or thirty-two bytes a compare (Narrow,
    // Wide): each takes the bytes to cut and returns how many it took (all
    // but from a NUL on).
    struct PlainScan {
        template <typename Visit> std::size_t Narrow(char* text, std::size_t size, Visit&& visit) const
        {
            ForEachByteOf(std::string_view(text, size), '\t', '\r', '\n', visit);
            return size;
        }
#if defined(VANTOR_AVX2_SCAN)
        template <typename Visit>
        __attribute__((target("avx2"))) std::size_t Wide(char* text, std::size_t size, Visit&& visit) const
        {
            ForEachByteOfAvx2(std::string_view(text, size), '\t', '\r', '\n', visit);
            return size;
        }
#endif
    };
    struct UnscrambleScan {
        const char* pattern;
        std::size_t keySize;
        std::size_t turn;
        template <typename Visit> std::size_t Narrow(char* text, std::size_t size, Visit&& visit) const
        {
            return ForEachByteOfUnscrambled(text, size, pattern, keySize, turn, '\t', '\r', '\n', visit);
        }
#if defined(VANTOR_AVX2_SCAN)
        template <typename Visit>
        __attribute__((target("avx2"))) std::size_t Wide(char* text, std::size_t size, Visit&& visit) const
        {
            return ForEachByteOfUnscrambledAvx2(text, size, pattern, keySize, turn, '\t', '\r', '\n', visit);
        }
#endif
    };

    template <typename Scan> void feed(std::size_t end, const Scan& scan)
    {
        if (end <= m_pos)
            return;
#if defined(VANTOR_AVX2_SCAN)
        if (HasAvx2()) {
            feedWide(end, scan);
            return;
        }
#endif
        feedNarrow(end, scan);
    }
    template <typename Scan> __attribute__((flatten, noinline)) void feedNarrow(std::size_t end, const Scan& scan)
    {
        feedWith<false>(end, scan);
    }
#if defined(VANTOR_AVX2_SCAN)
    template <typename Scan>
    __attribute__((target("avx2"), flatten, noinline)) void feedWide(std::size_t end, const Scan& scan)
    {
        feedWith<true>(end, scan);
    }
#endif

    template <bool kWide, typename Scan> __attribute__((always_inline)) void feedWith(std::size_t end, const Scan& scan)
    {
        // Worked on in locals: the compiler keeps them in registers, where
        // members would be reloaded after every byte written.
        Cursor c = m_cursor;
        char* const base = m_base;
        const std::size_t pos = m_pos;
        const auto visit = [&](std::size_t at, char byte) {
            at += pos;
            if (byte == '\t') {
                if (c.count < 4) {
                    c.fields[c.count++] = std::string_view(base + c.fieldStart, at - c.fieldStart);
                    c.fieldStart = at + 1;
                }
                return true;
            }
            endLine(c, at);
            c.lineStart = c.fieldStart = at + 1;
            c.count = 0;
            return true;
        };
        std::size_t taken = 0;
#if defined(VANTOR_AVX2_SCAN)
        if constexpr (kWide)
            taken = scan.Wide(base + pos, end - pos, visit);
        else
#endif
            taken = scan.Narrow(base + pos, end - pos, visit);
        m_cursor = c;
        m_pos = pos + taken;
    }

    // Where the cutting stands: the line being cut and the output cursors.
    struct Cursor {
        std::size_t lineStart;
        std::size_t fieldStart;
        std::string_view fields[4];
        int count;
        GameRecord* recordOut;
    };

    void endLine(Cursor& c, std::size_t end)
    {
        if (end == c.lineStart)
            return;
        if (c.count < 4 && c.fieldStart < end)
            c.fields[c.count++] = std::string_view(m_base + c.fieldStart, end - c.fieldStart);
        if (c.count < 3)
            return;
        *c.recordOut++ = GameRecord(m_main, c.fields, c.count);
        m_part.categories.IdOf(m_main ? c.fields[0] : c.fields[2]);
        if (m_withTags)
            m_part.tags.IdOf(m_main || c.count < 4 ? std::string_view() : c.fields[3]);
    }

    char* m_base;
    bool m_main;
    bool m_withTags;
    std::size_t m_pos; // bytes before this are cut
    std::string m_pattern; // the key repeated
    std::size_t m_keySize = 1;
    ParsedPart m_part;
    Cursor m_cursor;
};

// Reads [from, to) of the file into the same place of `text` a cache-sized
// piece at a time and hands each on while its bytes are still in the cache:
// `piece(at, end)` unscrambles and takes the bytes [at, end) and returns
// where the text ends when they hold a NUL, or npos. Returns where the text
// ends: at the first NUL, at a short read, or at `to`.
template <typename Piece>
std::size_t readPieces(const fs::InputFile& file, char* text, std::size_t from, std::size_t to, Piece&& piece)
{
    constexpr std::size_t kPiece = 256 * 1024;
    for (std::size_t at = from; at < to; at += kPiece) {
        const std::size_t want = std::min(kPiece, to - at);
        const std::int64_t got = file.ReadAt(text + at, want, std::int64_t(at));
        if (got <= 0)
            return at;
        const auto n = static_cast<std::size_t>(got);
        if (const std::size_t end = piece(at, at + n); end != std::string_view::npos)
            return end;
        if (n < want)
            return at + n;
    }
    return to;
}

// Unscrambles [from, to) of `text` with `key` (from the text's first byte
// on); where the first NUL among them lies, or npos.
std::size_t unscramble(char* text, std::size_t from, std::size_t to, std::string_view key)
{
    if (!key.empty()) {
        const std::size_t turn = from % key.size();
        const std::string turned = std::string(key.substr(turn)) + std::string(key.substr(0, turn));
        CTextReader::XorWithKey(text + from, to - from, turned);
    }
    const void* zero = std::memchr(text + from, '\0', to - from);
    return zero == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(zero) - text);
}

// Feeds a part's names to a counter in record order, as AddName would one by
// one; each distinct name is looked up in the counter once.
void countPart(const LargeBuffer<GameRecord>& records, const PartNames& names, CNameCounter& counter,
    std::string_view (GameRecord::*field)() const)
{
    std::vector<int> entries(static_cast<std::size_t>(names.Count()), CNameCounter::kUnknown);
    for (std::size_t i = 0; i < records.Size(); ++i) {
        const std::string_view name = (records[i].*field)();
        const std::uint16_t id = names.Find(name);
        if (id == PartNames::kUnlisted) {
            counter.AddName(name);
            continue;
        }
        int& entry = entries[id];
        if (entry >= 0)
            counter.AddEntry(entry);
        else
            entry = counter.AddName(names.Name(id));
    }
}

// Feeds the names of a list's parts to a counter as AddName would record by
// record. While the counter cannot fill up, the order of the records beyond
// each name's first appearance does not matter: the names go in once each, in
// order of first appearance, with their number of records. Otherwise (a full
// counter stops counting at the record that fills it) record by record.
void countParts(std::array<ParsedPart, CGameList::kMostParts>& parsed, int parts, CNameCounter& counter,
    PartNames ParsedPart::*names, std::string_view (GameRecord::*field)() const)
{
    int distinct = counter.Size();
    for (int p = 0; p < parts; ++p)
        distinct += (parsed[static_cast<std::size_t>(p)].*names).Count();
    for (int p = 0; p < parts; ++p) {
        const ParsedPart& part = parsed[static_cast<std::size_t>(p)];
        const PartNames& table = part.*names;
        if (distinct >= CNameCounter::kMaxNames) {
            countPart(part.records, table, counter, field);
            continue;
        }
        for (std::uint16_t id = 0; id < table.Count(); ++id)
            counter.AddEntry(counter.AddName(table.Name(id)), table.Occurrences(id) - 1);
    }
}

// How many parts a file of `size` bytes is cut into: as asked, else one
// for a small file and one a processor (at least two) for a large one.
int partsFor(std::size_t size, int asked)
{
    if (asked > 0)
        return std::min(asked, CGameList::kMostParts);
    if (size < kPartedBytes)
        return 1;
    return std::clamp(static_cast<int>(UsableProcessors()), 2, CGameList::kMostParts);
}

// What the reading of one part found: where the reading stopped (at a NUL,
// a short read or the part's end), its first line break (npos: none before
// the reading stopped) and the cutter of the lines after it. The first part
// cuts from its first byte.
struct alignas(64) PartRead {
    std::size_t end = 0;
    std::size_t cut = std::string_view::npos;
    std::optional<LineCutter> cutter;
};

} // namespace

void CGameList::LoadFile(const NativePath& path, std::string_view key, Layout layout, CNameCounter& categories,
    CNameCounter* tags, int parts)
{
    clearRecords();
    fs::InputFile file;
    if (!file.Open(path))
        return; // an empty list
    // The file as it was when opened: the launcher replaces it by renaming.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(file.Size(), 0));
    m_text.Reserve(size + 1);
    char* text = m_text.Data();
    const bool withTags = tags != nullptr;

    // A large file in parts side by side: each thread reads, unscrambles and
    // cuts its part piece by piece. A later part's lines start after its
    // first line break; the line that runs into a part from the one before is
    // the earlier part's, finished here once all are done.
    const int count = partsFor(size, parts);
    // Where part p begins (part `count`: the end of the file).
    const auto bound = [&](int p) {
        return p == count ? size : size / static_cast<std::size_t>(count) * static_cast<std::size_t>(p);
    };
    std::array<PartRead, kMostParts> read;
    read[0].cutter.emplace(text, 0, size, layout, withTags, key);
    const auto readPart = [&](int p) {
        PartRead& r = read[static_cast<std::size_t>(p)];
        r.end = readPieces(file, text, bound(p), bound(p + 1), [&](std::size_t from, std::size_t end) {
            if (r.cutter)
                return r.cutter->FeedScrambled(end);
            // Up to the first line break the bytes are only unscrambled.
            const std::size_t zero = unscramble(text, from, end, key);
            const std::size_t stop = std::min(zero, end);
            for (std::size_t i = from; i < stop && r.cut == std::string_view::npos; ++i)
                if (text[i] == '\r' || text[i] == '\n')
                    r.cut = i;
            if (r.cut != std::string_view::npos) {
                r.cutter.emplace(text, r.cut, size - r.cut, layout, withTags, key);
                r.cutter->Feed(stop);
            }
            return zero;
        });
    };
    std::array<std::thread, kMostParts> threads;
    for (int p = 1; p < count; ++p)
        threads[static_cast<std::size_t>(p)] = std::thread(readPart, p);
    readPart(0);
    for (int p = 1; p < count; ++p)
        threads[static_cast<std::size_t>(p)].join();

    // The parts in file order. A part whose reading stopped short holds the
    // end of the text; one without a line break belongs wholly to the part
    // before it, whose cutter goes on through its bytes (they are unscrambled
    // and hold no NUL) when it is finished.
    std::array<ParsedPart, kMostParts> parsed;
    int taken = 0;
    LineCutter* cutter = &*read[0].cutter;
    std::size_t length = size;
    for (int p = 0;; ++p) {
        PartRead& r = read[static_cast<std::size_t>(p)];
        if (p > 0 && r.cut != std::string_view::npos) {
            parsed[static_cast<std::size_t>(taken++)] = cutter->Finish(r.cut);
            m_partBegin[static_cast<std::size_t>(taken)] = r.cut;
            cutter = &*r.cutter;
        }
        if (r.end < bound(p + 1) || p + 1 == count) {
            length = r.end;
            break;
        }
    }
    parsed[static_cast<std::size_t>(taken++)] = cutter->Finish(length);
    m_text.Grow(length);
    m_parts = taken;
    m_partBegin[static_cast<std::size_t>(taken)] = length;

    // The counters see the names as in file order.
    countParts(parsed, taken, categories, &ParsedPart::categories, &GameRecord::Category);
    if (tags != nullptr)
        countParts(parsed, taken, *tags, &ParsedPart::tags, &GameRecord::Tag);
    for (std::size_t p = 0; p < static_cast<std::size_t>(taken); ++p) {
        m_records[p] = std::move(parsed[p].records);
        m_partRecord[p + 1] = m_partRecord[p] + m_records[p].Size();
    }
}

void CGameList::LoadExtraList(const std::string& descriptor, const InstallFolder& folder, std::string_view extraKey,
    CNameCounter& categories, CNameCounter& tags)
{
    Clear();
    m_descriptor = descriptor;
    CFieldArray fields;
    fields.SplitKeepEmpty(descriptor, ',');
    if (fields[0] != "v2")
        return;
    const std::string& path = fields[1];
    const bool scrambled = path.find("_p") != std::string::npos;
    LoadFile(folder.File(path), scrambled ? extraKey : std::string_view(), Layout::ExtraList, categories, &tags);
}

const GameRecord* CGameList::FindByPageUrl(std::string_view pageUrl) const
{
    for (const LargeBuffer<GameRecord>& part : m_records)
        for (std::size_t i = 0; i < part.Size(); ++i)
            if (part[i].PageUrl() == pageUrl)
                return &part[i];
    return nullptr;
}

void CGameListSet::LoadExtraLists(const NativePath& mainHtm, const InstallFolder& folder, std::string_view extraKey,
    CNameCounter& categories, CNameCounter& tags)
{
    for (auto& list : m_lists)
        list.Clear();
    CSectionFile file;
    (void)file.Load(mainHtm); // no main.htm yet: no extra lists
    const std::vector<std::string> lines = file.GetLines(main_htm::ExtraGameLists);
    m_count = static_cast<int>(lines.size());
    for (int i = 0; i < m_count; ++i)
        m_lists[static_cast<std::size_t>(i)].LoadExtraList(
            lines[static_cast<std::size_t>(i)], folder, extraKey, categories, tags);
}

void GameCatalogue::LoadMainCatalogue(const NativePath& path, std::string_view key)
{
    mainCatalogue.LoadFile(path, key, CGameList::Layout::MainCatalogue, categories, nullptr);
}

void GameCatalogue::Load(const InstallFolder& folder, std::string_view catalogueKey, std::string_view extraKey)
{
    categories.Clear();
    tags.Clear();
    extraLists.LoadExtraLists(folder.MainHtm(), folder, extraKey, categories, tags);
    LoadMainCatalogue(folder.GameList(), catalogueKey);
}

const GameRecord* GameCatalogue::FindGame(std::string_view pageUrl) const
{
    for (int l = 0; l < extraLists.Count(); ++l) {
        const CGameList& list = extraLists.List(l);
        for (int i = list.Count() - 1; i >= 0; --i)
            if (list.Record(i).PageUrl() == pageUrl)
                return &list.Record(i);
    }
    return mainCatalogue.FindByPageUrl(pageUrl);
}

} // namespace vantor
