#pragma once

#include "common/web_downloader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vantor {

// Transfer modes of the transfer dialog.
enum class TransferMode : int {
    Text = 0, // download as text
    TextAlt = 3, // the same
    Archive = 2, // download a ZIP, check its first entry's digest, install it
    File = 5, // download into the destination file
    ArchiveDone = 100, // set by the worker: an archive transfer ran to its end
};

// One transfer as a caller asks for it.
struct TransferRequest {
    std::string caption {}; // GBK
    TransferMode mode = TransferMode::Text;
    std::string url {};
    std::string expectedDigest {}; // Archive
    std::string destination {}; // Archive and File
    std::string workFolder {}; // Archive: where its temporary files go (the installation's data/)
    TransferLimits limits {};
    // Archive: what a signed entry must be beside its digest (empty, -1: not
    // checked); with a length, unpacking stops past it, else past the size
    // limit of `limits`.
    std::string expectedSha256 {};
    std::int64_t expectedLength = -1;
    // A client kept across a sequence of transfers (a game's page, then its
    // file), so they go over one connection; none: the transfer's own. The
    // sequence must end at a stopped transfer, whose worker may still read.
    std::shared_ptr<CWebDownloader> connection {};
};

// What a transfer gives back.
struct TransferOutcome {
    bool stopped = false; // the user stopped it
    TransferMode mode = TransferMode::Text; // ArchiveDone when an archive transfer ran to its end
    std::string text; // Text and TextAlt
    int downloadResult = kDownloadOk;
    // Text and TextAlt: why the reply cannot be read as text (compressed in a
    // way that is not read, a zero or control byte), or empty.
    std::string unreadable;
    // Archive: the destination was replaced by the entry expected.
    bool installed = false;
};

// The next temporary archive name in `folder`: "test_0.zip", "test_1.zip", ...
// counted from the program's start.
std::string NextArchiveName(const std::string& folder);

// One step of the busy line's animation: one to six dots, one more per step.
void BusyLineStep(int& counter, std::string& dots);

// Everything one transfer's worker and its window share. Owned jointly, so the
// window may close at once on a stop while the worker is still inside a read:
// the worker then finishes on its own and touches nothing of the window's.
class TransferState final : public IDownloadProgress {
public:
    explicit TransferState(TransferRequest asked)
        : request(std::move(asked)),
          mode(request.mode),
          m_client(request.connection ? request.connection : std::make_shared<CWebDownloader>()),
          client(*m_client)
    {
        client.SetLimits(request.limits);
        // A stop holds from the moment it is asked, even before the worker's
        // transfer has begun.
        client.SetStopFlag(&m_stopped);
    }
    ~TransferState() override
    {
        // The client may go on with the next transfer of a sequence.
        if (client.StopFlag() == &m_stopped)
            client.SetStopFlag(nullptr);
    }
    TransferState(const TransferState&) = delete;
    TransferState& operator=(const TransferState&) = delete;

    // What was asked for, fixed before the worker starts.
    const TransferRequest request;

    // Results, read by the window on its own thread after `finished`.
    std::atomic<TransferMode> mode;
    std::atomic<bool> finished {false};
    std::string text; // modes 0 and 3; written before `finished` is set
    std::string unreadable; // the same
    // Archive: the destination was replaced by the entry expected.
    bool installed = false;
    int downloadResult = kDownloadOk;

    // Set by the window when the user stops or the window closes.
    std::atomic<bool> windowOpen {true};

private:
    std::shared_ptr<CWebDownloader> m_client; // the request's connection, or one of its own

public:
    CWebDownloader& client;

    void Stop()
    {
        m_stopped.store(true);
        windowOpen.store(false);
        client.SetCancel(1);
    }
    bool Stopped() const { return m_stopped.load() || client.IsCancelled() != 0; }

    // Progress as the window last should show it.
    struct Progress {
        bool started = false;
        std::int64_t total = 0;
        std::int64_t done = 0;
        std::string label;
    };
    Progress TakeProgress() const;

    // IDownloadProgress, called by the client on the worker's thread.
    bool BarAlive() const override { return windowOpen.load(); }
    bool LabelAlive() const override { return windowOpen.load(); }
    void SetBarRange(std::int64_t total) override;
    void SetBarPosition(std::int64_t done) override;
    void SetLabel(const std::string& gbkText) override;

private:
    std::atomic<bool> m_stopped {false};
    mutable std::mutex m_progressMutex;
    Progress m_progress;
};

// Runs transfers for the game centre and the companion installs: in a window
// with a stop button, or (tools and tests) straight on the calling thread.
class ITransferRunner {
public:
    virtual ~ITransferRunner() = default;
    virtual TransferOutcome Run(const TransferRequest& request) = 0;
};

class HeadlessTransferRunner final : public ITransferRunner {
public:
    TransferOutcome Run(const TransferRequest& request) override;
};

// The worker's whole job for one transfer; runs on its own thread.
void TransferWorker(TransferState& state);

// Starts TransferWorker on a new thread that keeps `state` alive until it ends.
// The thread is never detached: it is joined once it has ended, or by
// StopTransferWorkers (called as the program ends, and by itself at exit).
void StartTransferWorker(std::shared_ptr<TransferState> state);
// Stops the transfers still running and waits for every worker's thread.
void StopTransferWorkers();
// The name the worker threads carry (seen in /proc and by debuggers).
inline constexpr const char* kWorkerThreadName = "vantor-transfer";

} // namespace vantor
