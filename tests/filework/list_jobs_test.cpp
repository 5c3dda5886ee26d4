// The list windows' two jobs (the walk and the file operation) on threads of
// their own, with an owner's thread that takes their news as a window does
// and changes the marks while they run. Run under the thread sanitizer.
#include "filework/file_operation.h"
#include "filework/scan_job.h"
#include "filework/tick_rows.h"
#include "support/job_owner.h"
#include "support/listed.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

using namespace vantor;

using OwnerThread = test::JobOwnerThread;

// The rows a walk's job hands over are the rows of the same walk run headless,
// in the same order; its end text's counts are its result.
TEST(ListJobs, AWalksRowsArriveAsNewsInOrder)
{
    test::TempDir dir;
    for (int d = 0; d < 7; ++d)
        std::filesystem::create_directory((dir / ("d" + std::to_string(d))).Bytes());
    for (int i = 0; i < 300; ++i)
        test::WriteFile(dir / ("d" + std::to_string(i % 7) + "/f" + std::to_string(i)), "x");
    const std::vector<NativePath> roots {dir.Native()};

    ScanJob headless([&](JobContext<ScanNews>& job) {
        ScanNewsSink sink(job);
        return WalkRoots(roots, {}, sink, job);
    });
    std::vector<ListedEntry> expected;
    const JobOutcome<ScanCounts> alone = headless.RunHere([&](ScanNews&& n) {
        for (ListedEntry& e : n.rows)
            expected.push_back(std::move(e));
    });
    ASSERT_EQ(expected.size(), 300u);

    ScanJob walk([&](JobContext<ScanNews>& job) {
        ScanNewsSink sink(job);
        return WalkRoots(roots, {}, sink, job);
    });
    OwnerThread owner;
    walk.Start("vantor-walk", owner.Waker());
    TickRows rows;
    while (true) {
        ASSERT_TRUE(owner.WaitForWake());
        // Looked at first: an end after the look wakes the owner again.
        walk.Control().BeginDelivery();
        const bool ended = walk.Ended();
        ScanNews news = walk.TakeNews();
        rows.Append(std::move(news.rows));
        if (ended)
            break;
    }
    std::vector<ListedEntry> got;
    for (const FileRow& r : rows.Rows())
        got.push_back(r.entry);
    EXPECT_EQ(test::PathsOf(got), test::PathsOf(expected));
    const JobOutcome<ScanCounts> outcome = walk.TakeOutcome();
    EXPECT_EQ(outcome.end, JobEnd::Finished);
    EXPECT_EQ(outcome.result.filesListed, alone.result.filesListed);
}

// A file operation on its own thread while the window unticks rows and drops
// the rows done: exactly the rows still ticked when reached are acted on,
// each once, bottom up, and the rows reported done are those acted on.
TEST(ListJobs, AFileOperationWhileTheMarksChange)
{
    constexpr int kRows = 2000;
    TickRows rows;
    std::vector<ListedEntry> entries;
    for (int i = 0; i < kRows; ++i)
        entries.push_back({NativePath("/f" + std::to_string(i)), 0, {}});
    rows.Append(std::move(entries));
    rows.SelectAll();

    std::mutex actedMutex;
    std::vector<std::string> acted;
    FileOpJob job(FileOpJobWork(FileOpMode::DeleteFiles, BottomUp(rows), [&](const ListedEntry& e, JobControl&) {
        const std::lock_guard lock(actedMutex);
        acted.push_back(e.path.Bytes());
        return ActResult::Done;
    }));
    OwnerThread owner;
    job.Start("vantor-fileop", owner.Waker());
    // The window unticks the top half while the job works from the bottom.
    for (std::size_t i = 0; i < kRows / 2; ++i)
        rows.SetTicked(i, false);
    std::vector<std::uint64_t> done;
    while (true) {
        ASSERT_TRUE(owner.WaitForWake());
        // Looked at first: an end after the look wakes the owner again.
        job.Control().BeginDelivery();
        const bool ended = job.Ended();
        const FileOpNews news = job.TakeNews();
        done.insert(done.end(), news.done.begin(), news.done.end());
        if (ended)
            break;
    }
    const JobOutcome<FileOpCounts> outcome = job.TakeOutcome();
    EXPECT_EQ(outcome.end, JobEnd::Finished);
    EXPECT_EQ(static_cast<std::size_t>(outcome.result.processed), done.size());
    EXPECT_EQ(acted.size(), done.size());
    EXPECT_GE(acted.size(), std::size_t {kRows / 2}) << "the bottom half was never unticked";
    for (std::size_t i = 0; i < done.size(); ++i)
        EXPECT_EQ(done[i], rows[static_cast<std::size_t>(kRows - 1) - i].id) << "bottom up, each once";
}
