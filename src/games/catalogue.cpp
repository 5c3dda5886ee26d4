#include "games/catalogue.h"

#include "common/file_system.h"
#include "common/file_io.h"
#include "core/byte_scan.h"
#include "core/section_file.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vantor {

namespace {

std::uint32_t nameHash(std::string_view name)
{
    std::uint32_t h = 2166136261U; // FNV-1a
    for (const char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619U;
    return h;
}

} // namespace

int CNameCounter::AddName(std::string_view name)
{
    ++m_total;
    if (name.empty() || Size() >= kMaxNames)
        return kUnknown;
    const std::uint32_t hash = nameHash(name);
    if (m_last >= 0 && m_slots[m_lastSlot].hash == hash && m_entries[static_cast<std::size_t>(m_last)].name == name) {
        ++m_entries[static_cast<std::size_t>(m_last)].occurrences;
        return m_last;
    }
    for (std::size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        Slot& slot = m_slots[i];
        if (slot.entry < 0) {
            slot = {hash, Size()};
            m_entries.push_back({1, std::string(name)});
            m_last = slot.entry;
            m_lastSlot = i;
            return m_last;
        }
        if (slot.hash == hash && m_entries[static_cast<std::size_t>(slot.entry)].name == name) {
            ++m_entries[static_cast<std::size_t>(slot.entry)].occurrences;
            m_last = slot.entry;
            m_lastSlot = i;
            return m_last;
        }
    }
}

void CNameCounter::AddEntry(int entry)
{
    ++m_total;
    if (Size() < kMaxNames)
        ++m_entries[static_cast<std::size_t>(entry)].occurrences;
}

void CNameCounter::Clear()
{
    m_total = 0;
    m_entries.clear();
    m_slots.fill({0, -1});
    m_last = -1;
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
    m_nameBlocks.clear();
}

namespace {

// Below this a list is read and parsed in one piece; above it in two parts
// side by side (the second on a thread of its own).
constexpr std::size_t kPartedBytes = std::size_t(1) << 20;

// Reads `size` bytes at `offset` into `to`, unscrambles them (the key runs on
// from the offset) and tells how many bytes are text: up to the first NUL.
std::size_t readPart(const fs::InputFile& file, char* to, std::size_t size, std::int64_t offset, std::string_view key)
{
    const std::int64_t got = file.ReadAt(to, size, offset);
    if (got <= 0)
        return 0;
    const auto n = static_cast<std::size_t>(got);
    if (!key.empty()) {
        const std::size_t turn = static_cast<std::size_t>(offset) % key.size();
        const std::string turned = std::string(key.substr(turn)) + std::string(key.substr(0, turn));
        CTextReader::XorWithKey(to, n, turned);
    }
    const void* zero = std::memchr(to, '\0', n);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - to) : n;
}

// The distinct names of one part (categories or tags), each record's name as
// a small number: the counters are then fed in file order after the parts are
// cut side by side, without touching the text again.
class PartNames {
public:
    static constexpr std::uint16_t kUnlisted = 0xFFFF; // beyond the table: counted by its text

    std::uint16_t IdOf(std::string_view name)
    {
        if (m_lastId != kUnlisted && m_names[m_lastId] == name)
            return m_lastId;
        const std::uint32_t hash = nameHash(name);
        for (std::size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            Slot& slot = m_slots[i];
            if (slot.id == kUnlisted) {
                if (m_names.size() >= kMaxNames)
                    return kUnlisted;
                slot = {hash, static_cast<std::uint16_t>(m_names.size())};
                m_names.push_back(name);
                return m_lastId = slot.id;
            }
            if (slot.hash == hash && m_names[slot.id] == name)
                return m_lastId = slot.id;
        }
    }
    std::string_view Name(std::uint16_t id) const { return m_names[id]; }
    int Count() const { return static_cast<int>(m_names.size()); }

private:
    static constexpr std::size_t kSlots = 8192;
    static constexpr std::size_t kMaxNames = kSlots / 2;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint16_t id = kUnlisted;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    std::vector<std::string_view> m_names;
    std::uint16_t m_lastId = kUnlisted;
};

// One part of a list as cut: its records, its name block, and each record's
// category and tag as numbers of the part's tables.
struct ParsedPart {
    PartNames categories;
    PartNames tags;
    LargeBuffer<std::uint16_t> categoryIds;
    LargeBuffer<std::uint16_t> tagIds;
};

// Cuts the lines of one part into records and the part's name block. A line
// runs up to the next CR or LF (empty lines are skipped); its fields are split
// at tabs, at most four, and a tab at the very end adds no field.
void parsePart(std::string_view part, CGameList::Layout layout, bool withTags, LargeBuffer<GameRecord>& records,
    CGameList::NameBlock& names, ParsedPart& parsed)
{
    // Room for the most a part can hold: a record takes at least two tabs and
    // a line break, a name and its LF no more than the line it came from.
    const std::size_t most = part.size() / 3 + 1;
    const bool main = layout == CGameList::Layout::MainCatalogue;
    records.Reserve(most);
    names.text.Reserve(part.size() + 1);
    names.starts.Reserve(most + 1);
    parsed.categoryIds.Reserve(most);
    if (withTags)
        parsed.tagIds.Reserve(most);

    const char* base = part.data();
    std::string_view fields[4];
    int count = 0;
    std::size_t lineStart = 0;
    std::size_t fieldStart = 0;
    char* nameOut = names.text.Data();
    const auto endLine = [&](std::size_t end) {
        if (end == lineStart)
            return;
        if (count < 4 && fieldStart < end)
            fields[count++] = std::string_view(base + fieldStart, end - fieldStart);
        if (count < 3)
            return;
        const GameRecord& r = records.Append(main
                ? GameRecord {fields[1], fields[2], fields[0], {}}
                : GameRecord {fields[0], fields[1], fields[2], count > 3 ? fields[3] : std::string_view()});
        names.starts.Append(static_cast<std::uint32_t>(nameOut - names.text.Data()));
        std::memcpy(nameOut, r.name.data(), r.name.size());
        nameOut += r.name.size();
        *nameOut++ = '\n';
        parsed.categoryIds.Append(parsed.categories.IdOf(r.category));
        if (withTags)
            parsed.tagIds.Append(parsed.tags.IdOf(r.tag));
    };
    ForEachByteOf(part, '\t', '\r', '\n', [&](std::size_t at, char c) {
        if (c == '\t') {
            if (count < 4) {
                fields[count++] = std::string_view(base + fieldStart, at - fieldStart);
                fieldStart = at + 1;
            }
            return true;
        }
        endLine(at);
        lineStart = fieldStart = at + 1;
        count = 0;
        return true;
    });
    endLine(part.size());
    names.text.Grow(static_cast<std::size_t>(nameOut - names.text.Data()));
    names.starts.Append(static_cast<std::uint32_t>(names.text.Size()));
}

// Feeds a part's names to a counter in record order, as AddName would one by
// one; each distinct name is looked up in the counter once.
void countPart(const LargeBuffer<GameRecord>& records, const PartNames& names,
    const LargeBuffer<std::uint16_t>& ids, CNameCounter& counter, std::string_view GameRecord::*field)
{
    std::vector<int> entries(static_cast<std::size_t>(names.Count()), CNameCounter::kUnknown);
    for (std::size_t i = 0; i < ids.Size(); ++i) {
        const std::uint16_t id = ids[i];
        if (id == PartNames::kUnlisted) {
            counter.AddName(records[i].*field);
            continue;
        }
        int& entry = entries[id];
        if (entry >= 0)
            counter.AddEntry(entry);
        else
            entry = counter.AddName(names.Name(id));
    }
}

} // namespace

int CGameList::LoadFile(
    const std::string& path, std::string_view key, Layout layout, CNameCounter& categories, CNameCounter* tags)
{
    clearRecords();
    fs::InputFile file;
    if (!file.Open(ToNativePath(path)))
        return 0;
    // The file as it was when opened: the launcher replaces it by renaming.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(file.Size(), 0));
    m_text.Reserve(size + 1);
    char* text = m_text.Data();
    const bool parted = size >= kPartedBytes;

    // Read and unscramble: the second half on a thread of its own.
    std::size_t length = 0;
    if (!parted) {
        length = readPart(file, text, size, 0, key);
    } else {
        const std::size_t half = size / 2;
        std::size_t secondLength = 0;
        std::thread second([&] { secondLength = readPart(file, text + half, size - half, std::int64_t(half), key); });
        length = readPart(file, text, half, 0, key);
        second.join();
        if (length == half)
            length += secondLength;
    }
    m_text.Grow(length);
    const std::string_view all(text, length);

    // Cut into records: the second part starts at the first line break past the middle.
    std::size_t cut = all.size();
    if (parted) {
        const std::size_t lf = all.find('\n', all.size() / 2);
        const std::size_t cr = all.find('\r', all.size() / 2);
        cut = std::min({lf, cr, all.size()});
    }
    const int parts = cut < all.size() ? 2 : 1;
    m_nameBlocks.resize(static_cast<std::size_t>(parts));
    std::array<ParsedPart, 2> parsed;
    if (parts == 1) {
        parsePart(all, layout, tags != nullptr, m_records[0], m_nameBlocks[0], parsed[0]);
    } else {
        std::thread second([&] { parsePart(all.substr(cut), layout, tags != nullptr, m_records[1], m_nameBlocks[1], parsed[1]); });
        parsePart(all.substr(0, cut), layout, tags != nullptr, m_records[0], m_nameBlocks[0], parsed[0]);
        second.join();
        m_nameBlocks[1].firstRecord = static_cast<int>(m_records[0].Size());
    }
    // The counters see the names in file order.
    for (int p = 0; p < parts; ++p) {
        const auto& part = parsed[static_cast<std::size_t>(p)];
        const auto& records = m_records[static_cast<std::size_t>(p)];
        countPart(records, part.categories, part.categoryIds, categories, &GameRecord::category);
        if (tags != nullptr)
            countPart(records, part.tags, part.tagIds, *tags, &GameRecord::tag);
    }
    return 0;
}

int CGameList::LoadExtraList(const std::string& descriptor, const InstallFolder& folder, std::string_view extraKey,
    CNameCounter& categories, CNameCounter& tags)
{
    Clear();
    m_descriptor = descriptor;
    CFieldArray fields;
    fields.SplitKeepEmpty(descriptor, ',');
    if (fields[0] != "v2")
        return 0;
    const std::string& path = fields[1];
    const bool scrambled = path.find("_p") != std::string::npos;
    LoadFile(folder.File(path), scrambled ? extraKey : std::string_view(), Layout::ExtraList, categories, &tags);
    return 0;
}

const GameRecord* CGameList::FindByPageUrl(std::string_view pageUrl) const
{
    for (int i = 0; i < Count(); ++i)
        if (Record(i).pageUrl == pageUrl)
            return &Record(i);
    return nullptr;
}

int CGameListSet::LoadExtraLists(const std::string& mainHtm, const InstallFolder& folder, std::string_view extraKey,
    CNameCounter& categories, CNameCounter& tags)
{
    for (auto& list : m_lists)
        list.Clear();
    CSectionFile file;
    file.Load(mainHtm);
    std::vector<std::string> lines;
    m_count = file.GetList("[GAME_D_LIST_BEGIN]", "[GAME_D_LIST_END]", lines, kMaxLists);
    for (int i = 0; i < m_count; ++i)
        m_lists[static_cast<std::size_t>(i)].LoadExtraList(
            lines[static_cast<std::size_t>(i)], folder, extraKey, categories, tags);
    return 0;
}

int GameCatalogue::LoadMainCatalogue(const std::string& path, std::string_view key)
{
    return mainCatalogue.LoadFile(path, key, CGameList::Layout::MainCatalogue, categories, nullptr);
}

void GameCatalogue::Load(const InstallFolder& folder, std::string_view catalogueKey, std::string_view extraKey)
{
    categories.Clear();
    tags.Clear();
    extraLists.LoadExtraLists(folder.File("data/main.htm"), folder, extraKey, categories, tags);
    LoadMainCatalogue(folder.File("data/gamelist.dat"), catalogueKey);
}

const GameRecord* GameCatalogue::FindGame(std::string_view pageUrl) const
{
    for (int l = 0; l < extraLists.Count(); ++l) {
        const CGameList& list = extraLists.List(l);
        for (int i = list.Count() - 1; i >= 0; --i)
            if (list.Record(i).pageUrl == pageUrl)
                return &list.Record(i);
    }
    return mainCatalogue.FindByPageUrl(pageUrl);
}

} // namespace vantor
