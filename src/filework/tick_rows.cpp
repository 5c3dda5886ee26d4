/*
 * Keeps a list's rows with their tick marks and formats its size and time columns. A row's id is
 * its mark's index in the TickBoard. Removing rows leaves their marks in place, so ids held
 * elsewhere keep their meaning until Clear starts a new board.
 */
#include "filework/tick_rows.h"

#include "core/charsets.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vantor {

const std::string& UntickedMark()
{
    static const std::string mark = Gbk("未选中  ");
    return mark;
}

const std::string& TickedMark()
{
    static const std::string mark = Gbk("己选中  ");
    return mark;
}

std::uint64_t TickBoard::Add()
{
    // Atomics cannot be moved; a deque grows at its end without moving its elements.
    m_ticks.emplace_back(false);
    return m_ticks.size() - 1;
}

void TickRows::Append(std::vector<ListedEntry> entries)
{
    m_rows.reserve(m_rows.size() + entries.size());
    for (ListedEntry& e : entries)
        m_rows.push_back({std::move(e), m_board->Add()});
}

void TickRows::Clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    // Replaced, not emptied, because a worker may share the old board. Ids start again at 0.
    m_board = std::make_shared<TickBoard>();
}

int TickRows::IndexOf(std::uint64_t id) const
{
    // The search needs ids in ascending order. With ids 0, 1, 3, 4, looking for 3 gives index 2;
    // looking for 2 stops at 3 and gives -1.
    const auto it = std::lower_bound(
        m_rows.begin(), m_rows.end(), id, [](const FileRow& r, std::uint64_t wanted) { return r.id < wanted; });
    return it != m_rows.end() && it->id == id ? static_cast<int>(it - m_rows.begin()) : -1;
}

void TickRows::RemoveRange(std::size_t first, std::size_t count)
{
    // Nothing is clamped: `first` and `count` must lie within the rows.
    const auto begin = m_rows.begin() + static_cast<std::ptrdiff_t>(first);
    m_rows.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
}

int TickRows::Remove(std::uint64_t id)
{
    const int at = IndexOf(id);
    if (at >= 0)
        m_rows.erase(m_rows.begin() + at);
    return at;
}

void TickRows::SelectAll()
{
    for (const FileRow& r : m_rows)
        m_board->Set(r.id, true);
}

void TickRows::SelectNone()
{
    for (const FileRow& r : m_rows)
        m_board->Set(r.id, false);
}

void TickRows::InvertSelection()
{
    for (const FileRow& r : m_rows)
        m_board->Set(r.id, !m_board->IsTicked(r.id));
}

int TickRows::CountTicked() const
{
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [this](const FileRow& r) { return m_board->IsTicked(r.id); }));
}

std::string SizeText(std::int64_t size) { return std::to_string(size); }

std::string TimeText(std::int64_t secondsSinceEpoch)
{
    const auto t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm {};
    localtime_r(&t, &tm);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
        tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

} // namespace vantor
