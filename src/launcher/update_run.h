#pragma once

#include "common/download_news.h"
#include "common/install_folder.h"
#include "common/web_downloader.h"
#include "core/platform.h"
#include "core/release_trust.h"

#include <atomic>
#include <string>

namespace vantor {

// What the update worker shows: the splash window's status line, and its bar
// and label for a download (through IDownloadProgress). Called on the worker's
// thread.
class IUpdateView : public IDownloadProgress {
public:
    virtual void SetStatus(const std::string& gbkText) = 0;
    // A flag the window sets to stop the run (its close box), or null.
    virtual const std::atomic<bool>* StopFlag() const { return nullptr; }
};

// The update run's view as a job's news: the status line is the label.
class UpdateNewsView final : public DownloadNewsReporter<IUpdateView> {
public:
    // `stop`: the window's flag that stops the run (it keeps the job, and
    // the questions it puts to the window, going); null: the job's cancel.
    explicit UpdateNewsView(JobContext<DownloadNews>& job, const std::atomic<bool>* stop = nullptr)
        : DownloadNewsReporter(job), m_stop(stop)
    {
    }
    void SetStatus(const std::string& gbkText) override { SetLabel(gbkText); }
    const std::atomic<bool>* StopFlag() const override { return m_stop != nullptr ? m_stop : &m_job.CancelFlag(); }

private:
    const std::atomic<bool>* m_stop;
};

// The manifest's address on an update server ("http://host:port", no slash at the end).
std::string ManifestUrl(const std::string& updateServer);

// What one update run did, for the caller and for tests.
struct UpdateReport {
    bool manifestWritten = false; // data/main.htm was replaced by a fresh reply (not by the same bytes)
    int installed = 0; // files replaced
    int current = 0; // files whose digest matched already
    int failed = 0; // downloads that failed or did not match
    int skipped = 0; // entry lines that are not entries
    // Listed files not fetched because the run stopped fetching (a transfer
    // stalled, or the run's time was up); they are kept as they were.
    int notFetched = 0;
    std::string stopReason; // why the run stopped fetching, or empty
    // Why no manifest was taken (no answer, a status other than 2xx, a reply
    // that is no text, or a signature or serial refused), or empty.
    std::string refusal;
};

// Brings the installation in `folder` up to date: fetches the
// manifest, writes data/main.htm, and replaces every listed file whose digest
// differs. Installed files are replaced atomically; nothing is replaced by a
// failed, partial or mismatching download. With a trusted key, a reply the
// trust refuses counts as a reply without its end marker, and each download
// must match its SHA-256 as well.
[[nodiscard]] UpdateReport RunUpdate(const InstallFolder& folder, const std::string& updateServer, IUpdateView& view,
    const TransferLimits& limits = {}, ReleaseTrust* trust = nullptr);

// Starts the main program with "run", or tells the user it is missing.
// Returns true when it was started.
[[nodiscard]] bool StartMainProgram(
    const InstallFolder& folder, const std::string& website, IPlatform& platform, IPrompter& prompter);

// The worker's whole job: update the installation in `folder`, start its main program.
[[nodiscard]] UpdateReport UpdateWorker(
    const InstallFolder& folder, IUpdateView& view, IPlatform& platform, IPrompter& prompter);

} // namespace vantor
