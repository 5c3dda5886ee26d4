#pragma once

#include "filework/folder_walk.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vantor {

// The marks of column 0 (GBK): three characters and two blanks.
const std::string& UntickedMark();
const std::string& TickedMark();

// The tick marks of a list's rows by row id, shared with a worker that reads
// each row's mark as it reaches it while the list stays clickable. Rows are
// added only while no worker runs (a walk and an operation never overlap).
class TickBoard {
public:
    std::uint64_t Add();
    bool IsTicked(std::uint64_t id) const { return m_ticks[id].load(std::memory_order_relaxed); }
    void Set(std::uint64_t id, bool ticked) { m_ticks[id].store(ticked, std::memory_order_relaxed); }

private:
    std::deque<std::atomic<bool>> m_ticks;
};

// One row of a tick list: the entry the walk listed and the row's id, which
// stays the same while the row lives (ids ascend in list order).
struct FileRow {
    ListedEntry entry;
    std::uint64_t id = 0;
};

// The rows of a tick list and their marks.
class TickRows {
public:
    TickRows() : m_board(std::make_shared<TickBoard>()) {}

    // New rows, unticked, after the others.
    void Append(std::vector<ListedEntry> entries);
    // No rows; a worker still holding the old marks keeps reading them.
    void Clear();
    // The index a row had before it was removed, or -1.
    int Remove(std::uint64_t id);
    // The rows from `first` on, `count` of them.
    void RemoveRange(std::size_t first, std::size_t count);
    int IndexOf(std::uint64_t id) const;

    std::size_t size() const { return m_rows.size(); }
    const FileRow& operator[](std::size_t i) const { return m_rows[i]; }
    const std::vector<FileRow>& Rows() const { return m_rows; }

    bool IsTicked(std::size_t i) const { return m_board->IsTicked(m_rows[i].id); }
    void SetTicked(std::size_t i, bool ticked) { m_board->Set(m_rows[i].id, ticked); }
    void Toggle(std::size_t i) { SetTicked(i, !IsTicked(i)); }
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    int CountTicked() const;

    std::shared_ptr<const TickBoard> Board() const { return m_board; }

private:
    std::vector<FileRow> m_rows;
    std::shared_ptr<TickBoard> m_board;
};

// The size column: the size in bytes, in full (64-bit, never wrapped).
std::string SizeText(std::int64_t size);
// The time column: local time, "%04d-%02d-%02d %02d:%02d:%02d".
std::string TimeText(std::int64_t secondsSinceEpoch);

} // namespace vantor
