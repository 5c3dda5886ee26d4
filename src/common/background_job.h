#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vantor {

// How a job ended: its work ran to the end, or it was cancelled on the way
// (its result then says what was done before the stop).
enum class JobEnd { Finished, Cancelled };

template <typename Result> struct [[nodiscard]] JobOutcome {
    JobEnd end = JobEnd::Finished;
    Result result {};
};

// What a job's work and its owner share whatever the job reports: the cancel
// flag, the wake-up of the owner when there is news, and questions the work
// puts to the owner's thread (a message to the user) and waits for.
//
// A control made on its own, or a job run on the owner's thread (headless),
// has no other thread: its questions are answered at once where they are put.
class JobControl {
public:
    JobControl() = default;
    virtual ~JobControl() = default;
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // The work's side.
    bool Cancelled() const { return m_cancel.load(); }
    // For loops and clients that watch a flag of their own.
    const std::atomic<bool>& CancelFlag() const { return m_cancel; }
    // Runs `call` on the owner's thread and waits for it to return. False,
    // without running it, when the job is cancelled before the owner takes
    // it; once taken, it is always waited for.
    [[nodiscard]] bool CallOwner(const std::function<void()>& call);

    // The owner's side.
    void Cancel();
    bool Ended() const;
    // Where news of the job goes, once until the owner looks (BeginDelivery):
    // called on the job's thread under its lock, or, with `inlineCalls` (the
    // job runs on the owner's thread), as it is and with questions answered
    // where they are put.
    void SetWake(std::function<void()> wake, bool inlineCalls);
    // No news goes anywhere from now on: the owner is going.
    void ClearWake() { SetWake({}, m_inline); }
    // The owner starts to look at what is new: the next report wakes it again.
    // Answers the question the work is waiting with, if any.
    void BeginDelivery();

protected:
    // Tells the owner there is news (the work has reported, or ended).
    void wakeOwner();
    void markEnded();
    mutable std::mutex m_mutex; // guards the news of JobContext as well

private:
    std::atomic<bool> m_cancel {false};
    std::condition_variable m_answered;
    std::function<void()> m_wake;
    bool m_wakePending = false;
    bool m_inline = true;
    bool m_ended = false;
    // The question waiting for the owner, and whether the owner took it.
    const std::function<void()>* m_question = nullptr;
    bool m_questionTaken = false;
    std::uint64_t m_answeredCount = 0;
};

// A job's reports: `News` is what happened since the owner last looked (rows
// found, the latest text), changed under the job's lock by Report and taken
// whole by the owner.
template <typename News> class JobContext : public JobControl {
public:
    template <typename Change> void Report(Change&& change)
    {
        {
            const std::lock_guard lock(m_mutex);
            std::forward<Change>(change)(m_news);
        }
        wakeOwner();
    }
    // The owner's side: what happened since the last call.
    News TakeNews()
    {
        const std::lock_guard lock(m_mutex);
        News news = std::move(m_news);
        m_news = News {};
        return news;
    }

private:
    News m_news {};
};

// The threads of every job. None is detached: a job's owner waits for its
// thread, or lets the job end on its own (Release), after which the thread is
// joined once it has ended, when the next job starts, and at the latest when
// the program ends (StopBackgroundJobs).
namespace job_threads {
// Runs `body` on a new thread named `name` (15 bytes at most are kept);
// `control` is cancelled by StopBackgroundJobs while the thread runs.
std::uint64_t Start(const char* name, std::weak_ptr<JobControl> control, std::function<void()> body);
// Waits for the thread `id`, if it is still known.
void Join(std::uint64_t id);
} // namespace job_threads

// Cancels every job still running and waits for all their threads.
void StopBackgroundJobs();

// One piece of background work: `Work` runs on a thread of its own (Start) or
// on the calling thread (RunHere: tools and tests), reports `News` to its owner
// as it goes, watches its cancel flag and gives a `Result`.
template <typename News, typename Result> class BackgroundJob {
public:
    using Context = JobContext<News>;
    using Work = std::function<Result(Context&)>;

    explicit BackgroundJob(Work work) : m_shared(std::make_shared<Shared>()) { m_shared->work = std::move(work); }
    // A job that is still running is cancelled and waited for, unless it was
    // released.
    ~BackgroundJob()
    {
        m_shared->ClearWake();
        if (m_thread == 0)
            return;
        m_shared->Cancel();
        job_threads::Join(m_thread);
    }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts the work on a thread named `name`; `wake` is called on that
    // thread when there is news, once until the owner looks (BeginDelivery).
    void Start(const char* name, std::function<void()> wake)
    {
        m_shared->SetWake(std::move(wake), false);
        std::shared_ptr<Shared> shared = m_shared;
        m_thread = job_threads::Start(name, m_shared, [shared] { shared->run(); });
    }

    // Runs the work on the calling thread; each report is handed to `onNews`
    // as it is made. Questions are answered where they are put.
    JobOutcome<Result> RunHere(const std::function<void(News&&)>& onNews = {})
    {
        Shared& s = *m_shared;
        s.SetWake(
            [&s, &onNews] {
                s.BeginDelivery();
                if (onNews)
                    onNews(s.TakeNews());
            },
            true);
        s.run();
        s.ClearWake();
        return TakeOutcome();
    }

    void Cancel() { m_shared->Cancel(); }
    bool Cancelled() const { return m_shared->Cancelled(); }
    bool Ended() const { return m_shared->Ended(); }
    // The owner's side of the job, for adapters.
    Context& Control() { return *m_shared; }
    std::shared_ptr<JobControl> SharedControl() const { return m_shared; }
    News TakeNews() { return m_shared->TakeNews(); }
    // How the job ended and what it gave; only once Ended() holds.
    JobOutcome<Result> TakeOutcome()
    {
        JobOutcome<Result> outcome;
        outcome.end = m_shared->end;
        if (m_shared->result)
            outcome.result = std::move(*m_shared->result);
        m_shared->result.reset();
        return outcome;
    }
    // The owner lets the job end on its own: nothing of it is waited for or
    // told any more (it is cancelled first when `cancel`).
    void Release(bool cancel)
    {
        m_shared->ClearWake();
        if (cancel)
            m_shared->Cancel();
        m_thread = 0;
    }

private:
    struct Shared final : Context {
        Work work;
        std::optional<Result> result;
        JobEnd end = JobEnd::Finished;
        void run()
        {
            Result r = work(*this);
            // The work and what it holds go with the thread's end, not with
            // the owner's.
            work = nullptr;
            {
                const std::lock_guard lock(this->m_mutex);
                result = std::move(r);
                end = this->Cancelled() ? JobEnd::Cancelled : JobEnd::Finished;
            }
            this->markEnded();
            this->wakeOwner();
        }
    };
    std::shared_ptr<Shared> m_shared;
    std::uint64_t m_thread = 0;
};

// For jobs that give nothing but their end.
struct NoResult {};

} // namespace vantor
