#pragma once

#include "common/background_job.h"
#include "common/web_downloader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantor {

// A download's progress as a job's news: what changed since the owner looked.
struct DownloadNews {
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> done;
    std::optional<std::string> label; // GBK
    // The caption of the transfer under way, for a window that shows several
    // one after another (GBK).
    std::optional<std::string> caption;
};

// Reports a download's progress into its job; the bar and label stay alive
// until the job is cancelled. `Base` is the interface a caller reports through
// (one that extends IDownloadProgress).
template <typename Base = IDownloadProgress> class DownloadNewsReporter : public Base {
public:
    explicit DownloadNewsReporter(JobContext<DownloadNews>& job) : m_job(job) {}
    bool BarAlive() const override { return !m_job.Cancelled(); }
    bool LabelAlive() const override { return !m_job.Cancelled(); }
    void SetBarRange(std::int64_t total) override
    {
        m_job.Report([total](DownloadNews& n) {
            n.total = total;
            n.done = 0;
        });
    }
    void SetBarPosition(std::int64_t done) override
    {
        m_job.Report([done](DownloadNews& n) { n.done = done; });
    }
    void SetLabel(const std::string& gbkText) override
    {
        m_job.Report([&gbkText](DownloadNews& n) { n.label = gbkText; });
    }

protected:
    JobContext<DownloadNews>& m_job;
};

} // namespace vantor
