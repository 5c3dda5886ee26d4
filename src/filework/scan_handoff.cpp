/*
 * Gathers rows, status texts and the end mark under one mutex until Take removes them together;
 * Finish belongs after the last row.
 */
#include "filework/scan_handoff.h"

namespace vantor {

void ScanHandoff::AddRow(ListedEntry row)
{
    const std::lock_guard lock(m_mutex);
    m_pending.rows.push_back(std::move(row));
}

void ScanHandoff::SetStatus(const std::string& text)
{
    const std::lock_guard lock(m_mutex);
    m_pending.statuses.push_back(text);
}

void ScanHandoff::Finish()
{
    const std::lock_guard lock(m_mutex);
    m_pending.finished = true;
}

ScanHandoff::Batch ScanHandoff::Take()
{
    const std::lock_guard lock(m_mutex);
    Batch batch = std::move(m_pending);
    // Moving leaves `finished` as it was; this reset clears it.
    m_pending = {};
    return batch;
}

} // namespace vantor
