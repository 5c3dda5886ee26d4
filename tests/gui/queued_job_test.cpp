/*
 * Runs QueuedJob with a worker function and an owner object, and checks how news, questions and
 * the end travel between the two threads. The worker fills a Rows through Report; Progressed tells
 * the owner, which collects the rows with TakeNews, and after Ended the result is read with
 * TakeOutcome. Listeners are connected before Start so that no signal is missed, and the timed
 * waits run the event loop that the owner's side needs.
 */
#include "gui/queued_job.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace vantor;

class QueuedJobTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newsArrivesOnTheOwnersThreadThenTheEndOnce();
    void anOwnerGoingMidWayCancelsTheJob();
    void aQuestionIsAnsweredOnTheOwnersThread();
};

namespace {

struct Rows {
    std::vector<int> rows;
};

} // namespace

void QueuedJobTest::newsArrivesOnTheOwnersThreadThenTheEndOnce()
{
    constexpr int kRows = 5000;
    QObject owner;
    QueuedJob<Rows, int> job(
        [](JobContext<Rows>& ctx) {
            for (int i = 0; i < kRows; ++i)
                ctx.Report([i](Rows& n) { n.rows.push_back(i); });
            return kRows;
        },
        &owner);
    std::vector<int> seen;
    bool wrongThread = false;
    int ends = 0;
    bool newsAfterEnd = false;
    QObject::connect(&job.Relay(), &CJobRelay::Progressed, &owner, [&] {
        wrongThread |= QThread::currentThread() != owner.thread();
        // Signals are not counted: one may bring many rows or none, and only the joined sequence
        // matters.
        const Rows news = job.TakeNews();
        newsAfterEnd |= ends > 0 && !news.rows.empty();
        seen.insert(seen.end(), news.rows.begin(), news.rows.end());
    });
    QObject::connect(&job.Relay(), &CJobRelay::Ended, &owner, [&] { ++ends; });
    job.Start("vantor-queued");
    QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 10000);
    // A second Ended could still be queued when the count reaches 1; this extra round of events
    // would deliver it.
    QCoreApplication::processEvents();
    QCOMPARE(ends, 1);
    QVERIFY(!wrongThread);
    QVERIFY(!newsAfterEnd);
    QCOMPARE(seen.size(), std::size_t {kRows});
    // Together with the size check, values equal to their positions prove that no row was lost,
    // doubled or reordered.
    for (int i = 0; i < kRows; ++i)
        QCOMPARE(seen[static_cast<std::size_t>(i)], i);
    const JobOutcome<int> outcome = job.TakeOutcome();
    QCOMPARE(outcome.end, JobEnd::Finished);
    QCOMPARE(outcome.result, kRows);
}

void QueuedJobTest::anOwnerGoingMidWayCancelsTheJob()
{
    // Atomic because the worker writes it while the test thread reads it, and declared outside the
    // block so that it outlives the job.
    std::atomic<bool> sawCancel {false};
    {
        auto* owner = new QObject;
        auto job = std::make_unique<QueuedJob<Rows, int>>(
            [&](JobContext<Rows>& ctx) {
                int i = 0;
                // Cancellation is the only way out of this loop, so sawCancel can become true only
                // if destroying the job asked it to stop.
                while (!ctx.Cancelled())
                    ctx.Report([&i](Rows& n) { n.rows.push_back(i++); });
                sawCancel.store(true);
                return i;
            },
            owner);
        QObject::connect(&job->Relay(), &CJobRelay::Progressed, owner, [&job] { (void)job->TakeNews(); });
        job->Start("vantor-queued");
        QTest::qWait(20);
        job.reset(); // the window goes: the job is cancelled and waited for
        delete owner;
    }
    QVERIFY(sawCancel.load());
    // Calls queued before the job went find nobody: nothing runs.
    QCoreApplication::processEvents();
}

void QueuedJobTest::aQuestionIsAnsweredOnTheOwnersThread()
{
    QObject owner;
    QThread* asked = nullptr;
    QueuedJob<Rows, int> job(
        [&](JobContext<Rows>& ctx) {
            int answer = 0;
            // The worker reads answer right after CallOwner returns: true means the lambda has run
            // and answer is 7, false gives -1 and fails the comparison below.
            return ctx.CallOwner([&] {
                asked = QThread::currentThread();
                answer = 7;
            })
                ? answer
                : -1;
        },
        &owner);
    QSignalSpy ended(&job.Relay(), &CJobRelay::Ended);
    job.Start("vantor-queued");
    QVERIFY(ended.wait(10000));
    QCOMPARE(job.TakeOutcome().result, 7);
    QCOMPARE(asked, owner.thread());
}

QTEST_MAIN(QueuedJobTest)
#include "queued_job_test.moc"
