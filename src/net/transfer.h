#pragma once

#include "common/background_job.h"
#include "common/download_news.h"
#include "common/web_downloader.h"

#include <cstdint>
#include <memory>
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
    NativePath destination {}; // Archive and File
    NativePath workFolder {}; // Archive: where its temporary files go (the installation's data/)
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
    DownloadResult downloadResult = DownloadResult::Ok;
    // Text and TextAlt: why the reply cannot be read as text (compressed in a
    // way that is not read, a zero or control byte), or empty.
    std::string unreadable;
    // Archive: the destination was replaced by the entry expected.
    bool installed = false;
};

// The next temporary archive name in `folder`: "test_0.zip", "test_1.zip", ...
// counted from the program's start.
NativePath NextArchiveName(const NativePath& folder);

// One step of the busy line's animation: one to six dots, one more per step.
void BusyLineStep(int& counter, std::string& dots);

// Runs the companion installs' transfers one by one: in a window with a stop
// button, or (tools and tests) straight on the calling thread.
class ITransferRunner {
public:
    virtual ~ITransferRunner() = default;
    [[nodiscard]] virtual TransferOutcome Run(const TransferRequest& request) = 0;
};

class HeadlessTransferRunner final : public ITransferRunner {
public:
    [[nodiscard]] TransferOutcome Run(const TransferRequest& request) override;
};

// One transfer as a background job: its progress as news, its outcome as
// the result. The work holds the request and its connection, so a window may
// let it go at once on a stop while it is still inside a read.
using TransferJob = BackgroundJob<DownloadNews, TransferOutcome>;
TransferJob::Work TransferWork(TransferRequest request);
// The whole transfer, on the job's thread (one of a job's steps, or the
// whole job); its caption is reported first.
[[nodiscard]] TransferOutcome RunTransfer(const TransferRequest& request, JobContext<DownloadNews>& job);
// The name the transfer threads carry (seen in /proc and by debuggers).
inline constexpr const char* kTransferThreadName = "vantor-transfer";

} // namespace vantor
