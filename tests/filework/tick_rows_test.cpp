/*
 * Checks how rows keep their tick marks and how the file operation loop works through the ticked
 * ones. Entries go into TickRows, BottomUp turns the rows into a run, and RunFileOperationLoop
 * hands each ticked entry to a work callback and reports to a view by row id. The ActResult from
 * the callback decides which count goes up and whether the view hears of the row. A run keeps
 * looking at its rows while it works, so they have to outlive it.
 */
#include "core/charsets.h"
#include "filework/file_operation.h"
#include "filework/tick_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace vantor;

namespace {

// Paths are numbered from 1 but rows from 0: row 3 holds /f4.
std::vector<ListedEntry> entries(int n)
{
    std::vector<ListedEntry> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({NativePath("/f" + std::to_string(i)), 1, {}});
    return out;
}

std::vector<bool> ticks(const TickRows& rows)
{
    std::vector<bool> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        out.push_back(rows.IsTicked(i));
    return out;
}

// Keeps what the loop reports, in the order it comes, and removes no rows, so the tests can still
// look up ids by position after a run.
struct View final : IFileOpView {
    void SetProgress(const std::string& text) override { texts.push_back(text); }
    void RowDone(std::uint64_t id) override { done.push_back(id); }
    void RowSkipped(std::uint64_t id) override { skipped.push_back(id); }
    std::vector<std::string> texts;
    std::vector<std::uint64_t> done;
    std::vector<std::uint64_t> skipped;
};

} // namespace

TEST(TickRows, SelectionCommands)
{
    EXPECT_EQ(UntickedMark(), Gbk("未选中  "));
    EXPECT_EQ(TickedMark(), Gbk("己选中  "));
    TickRows rows;
    rows.Append(entries(3));
    rows.Toggle(1);
    EXPECT_EQ(ticks(rows), (std::vector<bool> {false, true, false}));
    rows.InvertSelection();
    EXPECT_EQ(ticks(rows), (std::vector<bool> {true, false, true}));
    EXPECT_EQ(rows.CountTicked(), 2);
    rows.SelectAll();
    EXPECT_EQ(rows.CountTicked(), 3);
    rows.SelectNone();
    EXPECT_EQ(rows.CountTicked(), 0);

    // Ids stay with their rows when others go.
    rows.Toggle(2);
    // The id is read before the removal because positions shift: the row moves from 2 to 1 and
    // keeps both its id and its tick.
    const std::uint64_t last = rows[2].id;
    EXPECT_EQ(rows.Remove(rows[0].id), 0);
    EXPECT_EQ(rows.IndexOf(last), 1);
    EXPECT_TRUE(rows.IsTicked(1));
    EXPECT_EQ(rows.Remove(12345), -1);
}

TEST(TickRows, SizeAndTimeTexts)
{
    // The tzset call makes the C library take up the changed TZ, so the expected time does not
    // depend on the machine's own zone.
    const test::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(TimeText(1'000'000'000), "2001-09-09 01:46:40");
    // The size is 5 x 2^30; cut to 32 bits it would read 1073741824.
    EXPECT_EQ(SizeText(5'368'709'120), "5368709120") << "sizes past 4 GB are shown whole";
}

TEST(FileOperation, BottomUpOverTheTickedRows)
{
    // Five rows, the second and the fourth ticked.
    TickRows rows;
    rows.Append(entries(5));
    rows.Toggle(1);
    rows.Toggle(3);
    const FileOpRun run = BottomUp(rows);

    View view;
    std::vector<std::string> worked;
    JobControl noStop;
    const auto work = [&](const ListedEntry& e, JobControl&) {
        worked.push_back(e.path.Bytes());
        return ActResult::Done;
    };
    const FileOpCounts counts = RunFileOperationLoop(FileOpMode::DeleteFiles, run, work, view, noStop);
    EXPECT_EQ(counts.processed, 2);
    EXPECT_EQ(worked, (std::vector<std::string> {"/f4", "/f2"}));
    // The first number is all five rows, not the two ticked ones; the second counts the rows
    // worked on, so /f4 is 1 although it is the second row from the bottom.
    EXPECT_EQ(view.texts, (std::vector<std::string> {Gbk("删除文件(5/1): /f4"), Gbk("删除文件(5/2): /f2")}));
    EXPECT_EQ(view.done, (std::vector<std::uint64_t> {rows[3].id, rows[1].id}));
    EXPECT_EQ(FilesLeftText(3, counts.processed), Gbk("还有文件3个, 本次删除2个"));

    struct Mode {
        FileOpMode mode;
        const char* progress;
        const char* stop;
        const char* left; // after the run (modes 0-2)
    };
    for (const Mode& m :
        {Mode {FileOpMode::RecycleJunk, "放入回收站(9/3): p", "停止删除", "还有文件3个, 本次放入回收站2个"},
            Mode {FileOpMode::DeleteFiles, "删除文件(9/3): p", "停止删除", "还有文件3个, 本次删除2个"},
            Mode {FileOpMode::RecycleFiles, "放入回收站(9/3): p", "停止删除", "还有文件3个, 本次放入回收站2个"},
            Mode {FileOpMode::CopyFiles, "复制文件(9/3): p", "停止复制", nullptr},
            Mode {FileOpMode::ReplaceInFiles, "替换文件(9/3): p", "停止替换", nullptr}}) {
        EXPECT_EQ(FileOpProgressText(m.mode, 9, 3, "p"), Gbk(m.progress));
        EXPECT_EQ(FileOpStopText(m.mode), Gbk(m.stop));
        // A null text marks the modes whose closing line is not checked here.
        if (m.left != nullptr)
            EXPECT_EQ(FilesLeftText(3, 2, m.mode), Gbk(m.left)) << "moved to the Trash, not deleted";
    }

    JobControl stopped;
    stopped.Cancel();
    // The callback still holds the paths of the first run, which would hide whether the cancelled
    // run called it.
    worked.clear();
    EXPECT_EQ(RunFileOperationLoop(FileOpMode::DeleteFiles, run, work, view, stopped).processed, 0);
    EXPECT_TRUE(worked.empty()) << "a stop comes before the next row";
}

// The marks are read as each row is reached: a row unticked while the
// operation runs is kept, one ticked in time is taken. A changed entry
// stays in the list and is counted apart.
TEST(FileOperation, MarksAreReadAsEachRowIsReached)
{
    TickRows rows;
    rows.Append(entries(4));
    rows.SelectAll();
    // The run starts with /f1, /f2 and /f4 ticked and /f3 not.
    rows.SetTicked(2, false);
    const FileOpRun run = BottomUp(rows);
    View view;
    std::vector<std::string> worked;
    JobControl noStop;
    const FileOpCounts counts = RunFileOperationLoop(
        FileOpMode::DeleteFiles, run,
        [&](const ListedEntry& e, JobControl&) {
            worked.push_back(e.path.Bytes());
            if (e.path.Bytes() == "/f4") {
                // Both rows lie above /f4 and are still to come. The loop then takes /f3, passes
                // over /f2 and ends with /f1, which fails.
                rows.SetTicked(1, false); // unticked after the start
                rows.SetTicked(2, true); // ticked after the start
                return ActResult::Changed;
            }
            return e.path.Bytes() == "/f3" ? ActResult::Done : ActResult::Failed;
        },
        view, noStop);
    EXPECT_EQ(worked, (std::vector<std::string> {"/f4", "/f3", "/f1"}));
    EXPECT_EQ(counts.processed, 1);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.changed, 1);
    EXPECT_EQ(view.done, (std::vector<std::uint64_t> {rows[2].id})) << "the changed and the failed rows stay";
    // A count of zero gives no text at all, so the parts can be joined without a check.
    EXPECT_EQ(ChangedText(0) + FailedText(0), "");
    EXPECT_EQ(FilesLeftText(3, 1) + NotDoneText(counts),
        Gbk("还有文件3个, 本次删除1个，1 个文件已变化，未处理，1 个文件未能处理"));
}

// An entry left as it is on purpose (in the Trash already, a copy's name
// kept) leaves the list but is neither reported done nor counted as such.
TEST(FileOperation, SkippedRowsAreNotDone)
{
    TickRows rows;
    rows.Append(entries(3));
    rows.SelectAll();
    const FileOpRun run = BottomUp(rows);
    View view;
    JobControl job;
    const FileOpCounts counts = RunFileOperationLoop(
        FileOpMode::RecycleFiles, run,
        [](const ListedEntry& e, JobControl&) {
            return e.path.Bytes() == "/f2" ? ActResult::Skipped : ActResult::Done;
        },
        view, job);
    EXPECT_EQ(counts.processed, 2);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(view.done, (std::vector<std::uint64_t> {rows[2].id, rows[0].id}));
    EXPECT_EQ(view.skipped, (std::vector<std::uint64_t> {rows[1].id}));
    // Called without a mode, FilesLeftText words the count as deletions, even after a run in
    // RecycleFiles mode. The skipped row gets its own clause and is not among the two.
    EXPECT_EQ(
        FilesLeftText(0, counts.processed) + NotDoneText(counts), Gbk("还有文件0个, 本次删除2个，1 个文件保留未动"));
}
