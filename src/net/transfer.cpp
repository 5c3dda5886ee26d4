#include "net/transfer.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/verified_file.h"
#include "common/zip_extract.h"

#include <atomic>
#include <memory>

namespace vantor {

NativePath NextArchiveName(const NativePath& folder)
{
    static std::atomic<int> counter {0};
    return folder / ("test_" + std::to_string(counter.fetch_add(1)) + ".zip");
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

namespace {

struct Transfer {
    const TransferRequest& request;
    JobContext<DownloadNews>& job;
    CWebDownloader& client;
    DownloadNewsReporter<> progress;
    TransferOutcome outcome;

    bool stopped() const { return job.Cancelled() || client.IsCancelled() != 0; }

    void runArchive()
    {
        const TransferRequest& r = request;
        // The archive stays in the work folder after use; the next run's counter
        // starts again at 0 and writes over it.
        const NativePath name = NextArchiveName(r.workFolder);
        outcome.downloadResult = client.DownloadToPath(r.url, name, &progress, CWebDownloader::Durability::Scratch);
        if (outcome.downloadResult != DownloadResult::Ok || stopped())
            return;
        // Its first entry goes straight into the destination, checked as it is
        // written: a file that is not the one expected never replaces it.
        ZipEntryInfo entry;
        if (!ReadFirstEntryInfo(name, entry))
            return;
        const FileCheck check {r.expectedDigest, false, r.expectedSha256, r.expectedLength,
            r.expectedLength >= 0 ? r.expectedLength : r.limits.maxFileBytes};
        VerifiedFileWriter file(r.destination, ReplacementMode(r.destination), check);
        if (file.IsOpen() && ExtractFirstEntryToSink(name, file, check.maxBytes) == 0)
            outcome.installed = file.Finish() == VerifiedFileWriter::Result::Installed;
        else
            file.Discard();
        if (!stopped())
            outcome.mode = TransferMode::ArchiveDone;
    }

    void run()
    {
        switch (request.mode) {
        case TransferMode::Text:
        case TransferMode::TextAlt: {
            std::string body;
            outcome.downloadResult = client.DownloadToString(request.url, body);
            if (stopped())
                return;
            outcome.text = std::move(body);
            outcome.unreadable = client.UnreadableReason(outcome.text);
            break;
        }
        case TransferMode::Archive: runArchive(); break;
        case TransferMode::File:
            // Into a temporary sibling, renamed into place only when the whole
            // body arrived and nobody stopped the transfer.
            if (!stopped())
                outcome.downloadResult = client.DownloadToPath(request.url, request.destination, &progress);
            break;
        default: break;
        }
    }
};

} // namespace

TransferOutcome RunTransfer(const TransferRequest& request, JobContext<DownloadNews>& job)
{
    if (!request.caption.empty())
        job.Report([&request](DownloadNews& n) { n.caption = request.caption; });
    const std::shared_ptr<CWebDownloader> client
        = request.connection ? request.connection : std::make_shared<CWebDownloader>();
    client->SetLimits(request.limits);
    // A stop holds from the moment it is asked, even before the transfer has begun.
    client->SetStopFlag(&job.CancelFlag());
    Transfer transfer {request, job, *client, DownloadNewsReporter<>(job), {}};
    transfer.outcome.mode = request.mode;
    transfer.run();
    // The client may go on with the next transfer of a sequence.
    if (client->StopFlag() == &job.CancelFlag())
        client->SetStopFlag(nullptr);
    transfer.outcome.stopped = transfer.stopped();
    return std::move(transfer.outcome);
}

TransferJob::Work TransferWork(TransferRequest request)
{
    return [request = std::move(request)](JobContext<DownloadNews>& job) { return RunTransfer(request, job); };
}

TransferOutcome HeadlessTransferRunner::Run(const TransferRequest& request)
{
    TransferJob job(TransferWork(request));
    return job.RunHere().result;
}

} // namespace vantor
