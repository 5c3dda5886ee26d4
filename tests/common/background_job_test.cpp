#include "common/background_job.h"
#include "support/job_owner.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace vantor;
using namespace std::chrono_literals;

namespace {

struct Rows {
    std::vector<int> rows;
    std::string text;
};
using RowJob = BackgroundJob<Rows, int>;

using Owner = test::JobOwnerThread;

} // namespace

// Every row reported arrives once and in order, the latest text wins, wakes
// are fewer than reports (one until the owner looks), and the end is told
// after the last news.
TEST(BackgroundJob, NewsArrivesWholeAndInOrderThenTheEnd)
{
    constexpr int kRows = 20000;
    RowJob job([](JobContext<Rows>& ctx) {
        for (int i = 0; i < kRows; ++i)
            ctx.Report([i](Rows& n) {
                n.rows.push_back(i);
                n.text = "row " + std::to_string(i);
            });
        return kRows;
    });
    Owner owner;
    job.Start("vantor-test-job", owner.Waker());
    std::vector<int> seen;
    std::string lastText;
    while (true) {
        ASSERT_TRUE(owner.WaitForWake()) << "the owner was woken for every news";
        job.Control().BeginDelivery();
        Rows news = job.TakeNews();
        seen.insert(seen.end(), news.rows.begin(), news.rows.end());
        if (!news.text.empty())
            lastText = news.text;
        if (job.Ended())
            break;
    }
    // What came between the last look and the end.
    Rows rest = job.TakeNews();
    seen.insert(seen.end(), rest.rows.begin(), rest.rows.end());
    ASSERT_EQ(seen.size(), std::size_t {kRows});
    for (int i = 0; i < kRows; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    if (!rest.text.empty())
        lastText = rest.text;
    EXPECT_EQ(lastText, "row 19999");
    const JobOutcome<int> outcome = job.TakeOutcome();
    EXPECT_EQ(outcome.end, JobEnd::Finished);
    EXPECT_EQ(outcome.result, kRows);

    // An owner that does not look is woken once, whatever the job reports.
    RowJob busy([](JobContext<Rows>& ctx) {
        for (int i = 0; i < 100; ++i)
            ctx.Report([i](Rows& n) { n.rows.push_back(i); });
        return 0;
    });
    Owner away;
    busy.Start("vantor-test-job", away.Waker());
    while (!busy.Ended())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(away.Wakes(), 1);
    EXPECT_EQ(busy.TakeNews().rows.size(), 100u);
}

// A job cancelled mid-way ends with its cancel result, says what it had done,
// and leaves no thread behind.
TEST(BackgroundJob, CancelledMidWayEndsWithItsCancelResultAndNoThread)
{
    std::atomic<int> steps {0};
    {
        RowJob job([&](JobContext<Rows>& ctx) {
            while (!ctx.Cancelled()) {
                ++steps;
                std::this_thread::sleep_for(1ms);
            }
            return steps.load();
        });
        Owner owner;
        job.Start("vantor-cancel", owner.Waker());
        while (steps.load() < 5)
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(test::ThreadsNamed("vantor-cancel"), 1);
        job.Cancel();
        while (!job.Ended())
            ASSERT_TRUE(owner.WaitForWake()) << "the end wakes the owner";
        const JobOutcome<int> outcome = job.TakeOutcome();
        EXPECT_EQ(outcome.end, JobEnd::Cancelled);
        EXPECT_GE(outcome.result, 5);
    }
    EXPECT_EQ(test::ThreadsNamed("vantor-cancel"), 0);
}

// An owner that goes while its job runs cancels it and waits for it: nothing
// of the work runs on after it.
TEST(BackgroundJob, AnOwnerGoingCancelsAndWaits)
{
    std::atomic<bool> returned {false};
    {
        RowJob job([&](JobContext<Rows>& ctx) {
            while (!ctx.Cancelled())
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(20ms);
            returned.store(true);
            return 0;
        });
        job.Start("vantor-going", [] {});
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(returned.load());
}

// A question is answered on the owner's thread while the job waits; one the
// job is cancelled before is never put.
TEST(BackgroundJob, QuestionsRunOnTheOwnersThread)
{
    const std::thread::id ownerThread = std::this_thread::get_id();
    std::thread::id askedOn;
    RowJob job([&](JobContext<Rows>& ctx) {
        int answer = 0;
        const bool asked = ctx.CallOwner([&] {
            askedOn = std::this_thread::get_id();
            answer = 42;
        });
        return asked ? answer : -1;
    });
    Owner owner;
    job.Start("vantor-ask", owner.Waker());
    while (!job.Ended()) {
        ASSERT_TRUE(owner.WaitForWake());
        job.Control().BeginDelivery(); // answers the question waiting
    }
    EXPECT_EQ(job.TakeOutcome().result, 42);
    EXPECT_EQ(askedOn, ownerThread);

    std::atomic<bool> ran {false};
    RowJob cancelled([&](JobContext<Rows>& ctx) { return ctx.CallOwner([&] { ran.store(true); }) ? 1 : -1; });
    Owner quiet;
    cancelled.Start("vantor-ask", quiet.Waker());
    ASSERT_TRUE(quiet.WaitForWake()) << "the question woke the owner";
    cancelled.Cancel();
    while (!cancelled.Ended())
        std::this_thread::sleep_for(1ms);
    cancelled.Control().BeginDelivery();
    EXPECT_EQ(cancelled.TakeOutcome().result, -1);
    EXPECT_FALSE(ran.load()) << "a question the job was cancelled before is not put";
}

// Headless: the work runs on the calling thread, each report is handed over
// as it is made and questions are answered where they are put.
TEST(BackgroundJob, RunHereHandsOverEachReport)
{
    std::vector<int> seen;
    RowJob job([](JobContext<Rows>& ctx) {
        for (int i = 0; i < 3; ++i)
            ctx.Report([i](Rows& n) { n.rows.push_back(i); });
        bool answered = false;
        (void)ctx.CallOwner([&] { answered = true; });
        return answered ? 1 : 0;
    });
    const JobOutcome<int> outcome
        = job.RunHere([&](Rows&& news) { seen.insert(seen.end(), news.rows.begin(), news.rows.end()); });
    EXPECT_EQ(seen, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(outcome.end, JobEnd::Finished);
    EXPECT_EQ(outcome.result, 1);
}

// A released job ends on its own; at the program's end it is cancelled and
// its thread joined.
TEST(BackgroundJob, ReleasedJobsAreStoppedAtTheEnd)
{
    StopBackgroundJobs();
    std::weak_ptr<JobControl> control;
    {
        RowJob job([](JobContext<Rows>& ctx) {
            while (!ctx.Cancelled())
                std::this_thread::sleep_for(1ms);
            return 0;
        });
        job.Start("vantor-released", [] {});
        control = job.SharedControl();
        job.Release(false);
    }
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(test::ThreadsNamed("vantor-released"), 1) << "a released job runs on";
    StopBackgroundJobs();
    EXPECT_EQ(test::ThreadsNamed("vantor-released"), 0);
    EXPECT_TRUE(control.expired());
}
