#include "games/catalogue.h"

#include "core/section_file.h"
#include "core/text_utils.h"

#include <cstring>

namespace vantor {

void CNameCounter::AddName(std::string_view name)
{
    ++m_total;
    if (name.empty() || Size() >= kMaxNames)
        return;
    const auto it = m_index.find(name);
    if (it != m_index.end()) {
        ++m_entries[static_cast<std::size_t>(it->second)].occurrences;
        return;
    }
    m_index.emplace(std::string(name), Size());
    m_entries.push_back({1, std::string(name)});
}

void CNameCounter::Clear()
{
    m_total = 0;
    m_entries.clear();
    m_index.clear();
}

void CGameList::Clear()
{
    m_descriptor.clear();
    m_text.clear();
    m_records.clear();
    m_names.clear();
    m_nameStarts.clear();
}

int CGameList::LoadFile(
    const std::string& path, std::string_view key, Layout layout, CNameCounter& categories, CNameCounter* tags)
{
    m_records.clear();
    m_names.clear();
    m_nameStarts.clear();
    CTextReader reader;
    reader.LoadFile(path, key);
    // Sized from the line feeds; lines ended by a lone CR simply grow the array.
    m_records.reserve(static_cast<std::size_t>(reader.LineCount()) + 1);
    m_text = reader.TakeText();

    const char* p = m_text.data();
    const char* end = p + m_text.size();
    while (p < end) {
        // A line: up to the next CR or LF; runs of breaks are skipped.
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = lf != nullptr ? lf : end;
        if (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(lineEnd - p)))
            lineEnd = static_cast<const char*>(cr);
        if (lineEnd > p) {
            std::string_view fields[4];
            int count = 0;
            const char* f = p;
            while (count < 4) {
                const char* tab = static_cast<const char*>(std::memchr(f, '\t', static_cast<std::size_t>(lineEnd - f)));
                const char* fieldEnd = tab != nullptr ? tab : lineEnd;
                fields[count++] = std::string_view(f, static_cast<std::size_t>(fieldEnd - f));
                if (tab == nullptr || tab + 1 == lineEnd)
                    break; // a separator at the very end adds no field
                f = tab + 1;
            }
            if (count >= 3) {
                GameRecord r;
                if (layout == Layout::MainCatalogue)
                    r = {fields[1], fields[2], fields[0], {}};
                else
                    r = {fields[0], fields[1], fields[2], count > 3 ? fields[3] : std::string_view()};
                m_records.push_back(r);
            }
        }
        p = lineEnd;
        while (p < end && (*p == '\r' || *p == '\n'))
            ++p;
    }
    m_nameStarts.reserve(m_records.size() + 1);
    for (const GameRecord& r : m_records) {
        m_nameStarts.push_back(static_cast<std::uint32_t>(m_names.size()));
        m_names.append(r.name);
        m_names.push_back('\n');
        categories.AddName(r.category);
        if (tags != nullptr)
            tags->AddName(r.tag);
    }
    m_nameStarts.push_back(static_cast<std::uint32_t>(m_names.size()));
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
    for (const GameRecord& r : m_records)
        if (r.pageUrl == pageUrl)
            return &r;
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
        const auto& records = extraLists.List(l).Records();
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->pageUrl == pageUrl)
                return &*it;
    }
    return mainCatalogue.FindByPageUrl(pageUrl);
}

} // namespace vantor
