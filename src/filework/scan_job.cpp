#include "filework/scan_job.h"

namespace vantor {

void ScanNewsSink::AddRow(ListedEntry row)
{
    m_job.Report([&row](ScanNews& n) { n.rows.push_back(std::move(row)); });
}

void ScanNewsSink::SetStatus(const std::string& text)
{
    // Overwrites: of several texts between two reads only the last remains.
    m_job.Report([&text](ScanNews& n) { n.status = text; });
}

ScanCounts WalkRoots(
    const std::vector<NativePath>& roots, const ScanRules& rules, IScanSink& sink, const JobControl& job)
{
    ScanCounts counts;
    for (const NativePath& root : roots) {
        if (job.Cancelled())
            break;
        ScanFolder(root, rules, sink, counts, job.CancelFlag());
    }
    return counts;
}

} // namespace vantor
