#include "games/personal_list.h"

#include "common/file_io.h"
#include "core/section_file.h"
#include "core/text_utils.h"

namespace vantor {

int CPersonalGameList::LoadGames(const NativePath& path)
{
    m_path = path;
    m_entries.clear();
    CTextReader reader;
    (void)reader.LoadFile(path, {}); // no list yet: an empty one, written at the first change
    m_entries.reserve(static_cast<std::size_t>(reader.LineCount() + kStep));
    std::string line;
    CFieldArray fields;
    while (reader.ReadLine(line) == TextRead::Read) {
        if (line.empty())
            continue;
        fields.SplitKeepEmpty(line, '\t');
        m_entries.push_back({AtoiLike(fields[0]), fields[1], fields[2], fields[3]});
    }
    return Count();
}

const PersonalGameEntry& CPersonalGameList::AddGame(
    const std::string& pageUrl, const std::string& name, const std::string& category)
{
    for (const auto& e : m_entries)
        if (e.pageUrl == pageUrl)
            return e;
    // Growing moves the entries, so references from AddGame and pointers from Listing do not
    // outlive it.
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.capacity() + kStep);
    m_entries.push_back({0, pageUrl, name, category});
    return m_entries.back();
}

CPersonalGameList::Removal CPersonalGameList::RemoveGame(const std::string& pageUrl)
{
    for (auto& e : m_entries) {
        if (e.pageUrl == pageUrl) {
            e = PersonalGameEntry {};
            return Removal::Removed;
        }
    }
    return Removal::NotListed;
}

std::string CPersonalGameList::Serialize() const
{
    std::string text;
    for (const auto& e : m_entries)
        if (!e.IsBlank())
            text += std::to_string(e.mark) + "\t" + e.pageUrl + "\t" + e.name + "\t" + e.category + "\t\r\n";
    return text;
}

bool CPersonalGameList::SaveGames() const { return WriteFileAtomic(m_path, Serialize()); }

bool CPersonalGameList::MoveToEnd(const std::string& pageUrl, const std::string& name, const std::string& category)
{
    (void)RemoveGame(pageUrl); // listed or not, the game becomes the newest entry
    AddGame(pageUrl, name, category);
    return SaveGames();
}

std::vector<const PersonalGameEntry*> CPersonalGameList::Listing() const
{
    std::vector<const PersonalGameEntry*> out;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (!it->IsBlank())
            out.push_back(&*it);
    return out;
}

} // namespace vantor
