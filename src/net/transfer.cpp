#include "net/transfer.h"

#include "common/file_io.h"
#include "common/md5.h"
#include "common/zip_extract.h"

#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

std::string NextArchiveName()
{
    static std::atomic<int> counter {0};
    return "data/test_" + std::to_string(counter.fetch_add(1)) + ".zip";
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

// Downloads into a temporary sibling of `destination` and renames it into place
// only when the whole body arrived.
int downloadIntoPlace(TransferState& s)
{
    const std::string native = ToNativePath(s.destination);
    std::string temp = native + ".part-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return kIncomplete;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return kIncomplete;
    }
    int rc = s.client.DownloadToFile(s.url, file, &s);
    if (std::fclose(file) != 0 && rc == kDownloadOk)
        rc = kIncomplete;
    if (rc == kDownloadOk && !s.Stopped()) {
        ::chmod(temp.c_str(), 0644);
        if (::rename(temp.c_str(), native.c_str()) == 0)
            return rc;
        rc = kIncomplete;
    }
    ::unlink(temp.c_str());
    return rc;
}

void runArchive(TransferState& s)
{
    const std::string name = NextArchiveName();
    std::FILE* file = std::fopen(ToNativePath(name).c_str(), "wb");
    if (file == nullptr)
        return;
    s.downloadResult = s.client.DownloadToFile(s.url, file, &s);
    if (std::fclose(file) != 0 && s.downloadResult == kDownloadOk)
        s.downloadResult = kIncomplete;
    if (s.downloadResult != kDownloadOk || s.Stopped())
        return;
    std::string extracted;
    ExtractFirstEntry(name, extracted);
    if (extracted.empty() || !FileExists(extracted))
        return;
    std::string digest;
    FileDigest(extracted, digest);
    if (DigestsEqual(digest, s.expectedDigest))
        CopyFileAtomic(extracted, s.destination);
    if (!s.Stopped() && s.windowOpen.load())
        s.mode.store(kModeArchiveDone);
    ::unlink(ToNativePath(extracted).c_str());
}

} // namespace

void TransferWorker(TransferState& s)
{
    switch (s.startMode) {
    case kModeText:
    case kModeTextAlt: {
        std::string body;
        s.downloadResult = s.client.DownloadToString(s.url, body);
        if (s.Stopped())
            return;
        s.text = std::move(body);
        break;
    }
    case kModeArchive:
        runArchive(s);
        if (s.Stopped())
            return;
        break;
    case kModeFile:
        if (s.windowOpen.load())
            s.downloadResult = downloadIntoPlace(s);
        break;
    default: break;
    }
    s.finished.store(true);
}

void StartTransferWorker(std::shared_ptr<TransferState> state)
{
    std::thread([state = std::move(state)] { TransferWorker(*state); }).detach();
}

} // namespace vantor

namespace vantor {

TransferOutcome HeadlessTransferRunner::Run(const TransferRequest& request)
{
    TransferState state;
    state.startMode = request.mode;
    state.mode = request.mode;
    state.url = request.url;
    state.expectedDigest = request.expectedDigest;
    state.destination = request.destination;
    TransferWorker(state);
    return {{}, state.mode.load(), state.text, state.downloadResult};
}

} // namespace vantor
