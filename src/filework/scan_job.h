#pragma once

#include "common/background_job.h"
#include "filework/folder_walk.h"

#include <optional>
#include <string>
#include <vector>

namespace vantor {

// What a walk tells its window since it last looked: the rows found, in
// order, and the latest status text.
struct ScanNews {
    std::vector<ListedEntry> rows;
    std::optional<std::string> status; // GBK
};

// A walk's rows and texts, reported into its job.
class ScanNewsSink : public IScanSink {
public:
    explicit ScanNewsSink(JobContext<ScanNews>& job) : m_job(job) {}
    void AddRow(ListedEntry row) override;
    void SetStatus(const std::string& text) override;

private:
    JobContext<ScanNews>& m_job;
};

// The walk of a list window: its roots in order, watching the job's cancel
// flag; its counts are the result.
using ScanJob = BackgroundJob<ScanNews, ScanCounts>;
ScanCounts WalkRoots(
    const std::vector<NativePath>& roots, const ScanRules& rules, IScanSink& sink, const JobControl& job);

} // namespace vantor
