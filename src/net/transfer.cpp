#include "net/transfer.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/verified_file.h"
#include "common/zip_extract.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace vantor {

std::string NextArchiveName(const std::string& folder)
{
    static std::atomic<int> counter {0};
    return folder + "test_" + std::to_string(counter.fetch_add(1)) + ".zip";
}

void BusyLineStep(int& counter, std::string& dots)
{
    if (counter > 5)
        counter = 0;
    if (counter == 0)
        dots = ".";
    else
        dots += ".";
    ++counter;
}

TransferState::Progress TransferState::TakeProgress() const
{
    const std::lock_guard lock(m_progressMutex);
    return m_progress;
}

void TransferState::SetBarRange(std::int64_t total)
{
    const std::lock_guard lock(m_progressMutex);
    m_progress.started = true;
    m_progress.total = total;
}

void TransferState::SetBarPosition(std::int64_t done)
{
    const std::lock_guard lock(m_progressMutex);
    m_progress.done = done;
}

void TransferState::SetLabel(const std::string& gbkText)
{
    const std::lock_guard lock(m_progressMutex);
    m_progress.label = gbkText;
}

namespace {

void runArchive(TransferState& s)
{
    const TransferRequest& r = s.request;
    // The archive stays in the work folder after use; the next run's counter
    // starts again at 0 and writes over it.
    const std::string name = NextArchiveName(r.workFolder);
    s.downloadResult = s.client.DownloadToPath(r.url, name, &s, CWebDownloader::Durability::Scratch);
    if (s.downloadResult != kDownloadOk || s.Stopped())
        return;
    // Its first entry goes straight into the destination, checked as it is
    // written: a file that is not the one expected never replaces it.
    ZipEntryInfo entry;
    if (!ReadFirstEntryInfo(name, entry))
        return;
    const FileCheck check {r.expectedDigest, false, r.expectedSha256, r.expectedLength,
        r.expectedLength >= 0 ? r.expectedLength : r.limits.maxFileBytes};
    VerifiedFileWriter file(ToNativePath(r.destination), ReplacementMode(r.destination), check);
    if (file.IsOpen() && ExtractFirstEntryToSink(name, file, check.maxBytes) == 0)
        s.installed = file.Finish() == VerifiedFileWriter::Result::Installed;
    else
        file.Discard();
    if (!s.Stopped() && s.windowOpen.load())
        s.mode.store(TransferMode::ArchiveDone);
}

} // namespace

void TransferWorker(TransferState& s)
{
    switch (s.request.mode) {
    case TransferMode::Text:
    case TransferMode::TextAlt: {
        std::string body;
        s.downloadResult = s.client.DownloadToString(s.request.url, body);
        if (s.Stopped())
            return;
        s.text = std::move(body);
        s.unreadable = s.client.UnreadableReason(s.text);
        break;
    }
    case TransferMode::Archive:
        runArchive(s);
        if (s.Stopped())
            return;
        break;
    case TransferMode::File:
        // Into a temporary sibling, renamed into place only when the whole
        // body arrived and nobody stopped the transfer.
        if (s.windowOpen.load())
            s.downloadResult = s.client.DownloadToPath(s.request.url, s.request.destination, &s);
        break;
    default: break;
    }
    s.finished.store(true);
}

namespace {

// The transfer workers' threads. None is detached: each is joined once it has
// ended (looked at whenever another starts), and at the latest when the
// program ends, after those still running were stopped.
class WorkerThreads {
public:
    static WorkerThreads& Instance()
    {
        static WorkerThreads threads;
        return threads;
    }
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() { StopAndJoin(); }

    void Start(std::shared_ptr<TransferState> state)
    {
        std::lock_guard lock(m_mutex);
        joinEnded();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::weak_ptr<TransferState> watched = state;
        // The state goes with the work, not with the thread's record: the
        // window that shares it sees the worker let go of it as it ends.
        std::thread thread([state = std::move(state), ended]() mutable {
            ::pthread_setname_np(::pthread_self(), kWorkerThreadName);
            TransferWorker(*state);
            state.reset();
            ended->store(true);
        });
        m_workers.push_back({std::move(thread), std::move(watched), std::move(ended)});
    }

    void StopAndJoin()
    {
        std::vector<Worker> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (Worker& w : workers)
            if (const auto state = w.state.lock())
                state->Stop();
        for (Worker& w : workers)
            w.thread.join();
    }

private:
    struct Worker {
        std::thread thread;
        std::weak_ptr<TransferState> state;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    void joinEnded()
    {
        std::erase_if(m_workers, [](Worker& w) {
            if (!w.ended->load())
                return false;
            w.thread.join();
            return true;
        });
    }

    std::mutex m_mutex;
    std::vector<Worker> m_workers;
};

} // namespace

void StartTransferWorker(std::shared_ptr<TransferState> state) { WorkerThreads::Instance().Start(std::move(state)); }

void StopTransferWorkers() { WorkerThreads::Instance().StopAndJoin(); }

} // namespace vantor

namespace vantor {

TransferOutcome HeadlessTransferRunner::Run(const TransferRequest& request)
{
    TransferState state(request);
    TransferWorker(state);
    return {false, state.mode.load(), state.text, state.downloadResult, state.unreadable, state.installed};
}

} // namespace vantor
