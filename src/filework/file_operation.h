#pragma once

#include "common/background_job.h"
#include "filework/tick_rows.h"

#include <cstdint>
#include <memory>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace vantor {

// The file operation window's modes.
enum class FileOpMode : int { RecycleJunk = 0, DeleteFiles = 1, RecycleFiles = 2, CopyFiles = 3, ReplaceInFiles = 4 };

// "放入回收站(%d/%d): %s" and the like (GBK): n rows when the run began, the
// 1-based ordinal of the file being processed, its path.
std::string FileOpProgressText(FileOpMode mode, int rowsAtStart, int ordinal, const std::string& path);
// The stop button's text (GBK).
std::string FileOpStopText(FileOpMode mode);
// The text while a stop is pending (GBK).
std::string FileOpStoppingText();
// "还有文件%d个, 本次删除%d个" (GBK); after a move to the Trash (modes
// RecycleJunk and RecycleFiles), "还有文件%d个, 本次放入回收站%d个": nothing
// was deleted.
std::string FilesLeftText(int rowsLeft, int processed, FileOpMode mode = FileOpMode::DeleteFiles);

// ", N 个文件已变化，未处理" when entries changed since they were listed, else
// nothing (GBK): added to the end texts of the operations.
std::string ChangedText(int changed);

// What an act did with one listed entry: done, left alone because the entry
// is no longer what was listed, tried and failed, or left as it is on purpose
// (an entry in the Trash already, a copy whose name is taken and kept).
enum class ActResult { Done, Changed, Failed, Skipped };

// One row as the operation sees it: its id and the entry it lists.
struct FileOpItem {
    std::uint64_t id;
    ListedEntry entry;
};

// What an operation goes through: every row from the last to the first, and
// the marks of the list, read as each row is reached.
struct FileOpRun {
    std::vector<FileOpItem> items;
    std::shared_ptr<const TickBoard> ticks;
    int rowsAtStart = 0;
};
FileOpRun BottomUp(const TickRows& rows);

// Where the loop reports, called on the working thread.
class IFileOpView {
public:
    virtual ~IFileOpView() = default;
    virtual void SetProgress(const std::string& text) = 0;
    // The row is done: the list drops it.
    virtual void RowDone(std::uint64_t id) = 0;
    // The act on the row failed: the row stays.
    virtual void RowFailed(std::uint64_t /*id*/) {}
    // The row's entry was left as it is on purpose: the list drops the row,
    // but nothing was done to the entry.
    virtual void RowSkipped(std::uint64_t /*id*/) {}
};

struct FileOpCounts {
    int processed = 0; // rows acted on, removed from the list
    int changed = 0; // rows whose entry changed since listing, left in the list
    int failed = 0; // rows whose act failed, left in the list
    int skipped = 0; // rows whose entry was left as it is on purpose, removed from the list
};

// ", N 个文件未能处理" when acts failed, else nothing (GBK).
std::string FailedText(int failed);
// ", N 个文件保留未动" when entries were left on purpose, else nothing (GBK).
std::string SkippedText(int skipped);
// The changed, the failed and the skipped texts of a run's counts.
std::string NotDoneText(const FileOpCounts& counts);

// The act on one entry, on the operation's thread; it may put a question to
// the owner's thread through `job` (CallOwner).
using FileOpWork = std::function<ActResult(const ListedEntry& entry, JobControl& job)>;

// The loop of the file operation window: for each row still ticked when it
// is reached, stopping before it once the job is cancelled, the progress
// text, the act on its entry, and the row removed when the act was done (a
// row whose entry changed or whose act failed stays).
[[nodiscard]] FileOpCounts RunFileOperationLoop(
    FileOpMode mode, const FileOpRun& run, const FileOpWork& work, IFileOpView& view, JobControl& job);

// What a file operation tells its window since it last looked: the latest
// progress text and the rows done, in order.
struct FileOpNews {
    std::string progress; // GBK; empty when none came
    std::vector<std::uint64_t> done;
    std::vector<std::uint64_t> failed;
    std::vector<std::uint64_t> skipped; // dropped from the list like the rows done
    // The rows that leave the list: those done and those skipped.
    std::vector<std::uint64_t> Leaving() const;
};
using FileOpJob = BackgroundJob<FileOpNews, FileOpCounts>;
// The loop over `run` as a job, reporting as FileOpNews.
FileOpJob::Work FileOpJobWork(FileOpMode mode, FileOpRun run, FileOpWork work);

} // namespace vantor
