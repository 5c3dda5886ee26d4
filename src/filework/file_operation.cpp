/*
 * Runs one act over the ticked rows of a list and words the outcome in GBK. BottomUp copies the
 * rows into a FileOpRun and shares their tick board, and FileOpJobWork wraps run and act into a
 * function for a background job. That function calls RunFileOperationLoop, which counts the
 * results and reports through a view that turns each call into a change to FileOpNews.
 */
#include "filework/file_operation.h"

#include "core/charsets.h"

namespace vantor {

std::string FileOpProgressText(FileOpMode mode, int rowsAtStart, int ordinal, const std::string& path)
{
    const char* verb = "放入回收站";
    switch (mode) {
    case FileOpMode::DeleteFiles: verb = "删除文件"; break;
    case FileOpMode::CopyFiles: verb = "复制文件"; break;
    case FileOpMode::ReplaceInFiles: verb = "替换文件"; break;
    case FileOpMode::RecycleJunk:
    case FileOpMode::RecycleFiles: break;
    }
    // Twelve rows and ordinal 3 in DeleteFiles mode give "删除文件(12/3): " and the path: the total
    // comes first. `path` must be GBK already, as it is joined unconverted.
    return Gbk(verb) + "(" + std::to_string(rowsAtStart) + "/" + std::to_string(ordinal) + "): " + path;
}

std::string FileOpStopText(FileOpMode mode)
{
    switch (mode) {
    case FileOpMode::CopyFiles: return Gbk("停止复制");
    case FileOpMode::ReplaceInFiles: return Gbk("停止替换");
    case FileOpMode::RecycleJunk:
    case FileOpMode::DeleteFiles:
    case FileOpMode::RecycleFiles: break;
    }
    return Gbk("停止删除");
}

std::string FileOpStoppingText() { return Gbk("正在停止,请等候..."); }

std::string FilesLeftText(int rowsLeft, int processed, FileOpMode mode)
{
    const bool trash = mode == FileOpMode::RecycleJunk || mode == FileOpMode::RecycleFiles;
    return Gbk("还有文件") + std::to_string(rowsLeft) + Gbk(trash ? "个, 本次放入回收站" : "个, 本次删除")
        + std::to_string(processed) + Gbk("个");
}

std::string ChangedText(int changed)
{
    if (changed <= 0)
        return {};
    return Gbk("，") + std::to_string(changed) + Gbk(" 个文件已变化，未处理");
}

std::string FailedText(int failed)
{
    if (failed <= 0)
        return {};
    return Gbk("，") + std::to_string(failed) + Gbk(" 个文件未能处理");
}

std::string SkippedText(int skipped)
{
    if (skipped <= 0)
        return {};
    return Gbk("，") + std::to_string(skipped) + Gbk(" 个文件保留未动");
}

// Each part brings its own leading comma and is empty at zero, so they join in any mix: 2 changed,
// 0 failed and 1 skipped give "，2 个文件已变化，未处理，1 个文件保留未动".
std::string NotDoneText(const FileOpCounts& counts)
{
    return ChangedText(counts.changed) + FailedText(counts.failed) + SkippedText(counts.skipped);
}

FileOpRun BottomUp(const TickRows& rows)
{
    FileOpRun run;
    run.rowsAtStart = static_cast<int>(rows.size());
    run.ticks = rows.Board();
    run.items.reserve(rows.size());
    // The test comes before the decrement, so three rows give 2, 1, 0 and an empty list gives
    // none, without the unsigned index wrapping.
    for (std::size_t i = rows.size(); i-- > 0;)
        run.items.push_back({rows[i].id, rows[i].entry});
    return run;
}

FileOpCounts RunFileOperationLoop(
    FileOpMode mode, const FileOpRun& run, const FileOpWork& work, IFileOpView& view, JobControl& job)
{
    FileOpCounts counts;
    int ordinal = 0;
    for (const FileOpItem& item : run.items) {
        if (job.Cancelled())
            break;
        // The mark as it is now: a row unticked after the start is kept.
        if (!run.ticks->IsTicked(item.id))
            continue;
        // The ordinal rises only for ticked rows while rowsAtStart counts all of them, so the last
        // ordinal can stay below the total.
        view.SetProgress(FileOpProgressText(mode, run.rowsAtStart, ++ordinal, item.entry.path.DisplayGbk()));
        switch (work(item.entry, job)) {
        case ActResult::Done:
            ++counts.processed;
            view.RowDone(item.id);
            break;
        // No view call here: the row stays and only the count tells of it.
        case ActResult::Changed: ++counts.changed; break;
        case ActResult::Skipped:
            ++counts.skipped;
            view.RowSkipped(item.id);
            break;
        case ActResult::Failed:
            ++counts.failed;
            view.RowFailed(item.id);
            break;
        }
    }
    return counts;
}

std::vector<std::uint64_t> FileOpNews::Leaving() const
{
    std::vector<std::uint64_t> ids = done;
    ids.insert(ids.end(), skipped.begin(), skipped.end());
    return ids;
}

// The closure owns the run and the act, so both live as long as the job's function does.
FileOpJob::Work FileOpJobWork(FileOpMode mode, FileOpRun run, FileOpWork work)
{
    return [mode, run = std::move(run), work = std::move(work)](JobContext<FileOpNews>& job) {
        struct View final : IFileOpView {
            explicit View(JobContext<FileOpNews>& j) : job(j) {}
            void SetProgress(const std::string& text) override
            {
                // Progress is overwritten, as only the latest text matters, while row ids are
                // appended so none is lost. `text` is captured by reference, so Report has to
                // apply the change before it returns.
                job.Report([&text](FileOpNews& n) { n.progress = text; });
            }
            void RowDone(std::uint64_t id) override
            {
                job.Report([id](FileOpNews& n) { n.done.push_back(id); });
            }
            void RowFailed(std::uint64_t id) override
            {
                job.Report([id](FileOpNews& n) { n.failed.push_back(id); });
            }
            void RowSkipped(std::uint64_t id) override
            {
                job.Report([id](FileOpNews& n) { n.skipped.push_back(id); });
            }
            JobContext<FileOpNews>& job;
        } view(job);
        return RunFileOperationLoop(mode, run, work, view, job);
    };
}

} // namespace vantor
