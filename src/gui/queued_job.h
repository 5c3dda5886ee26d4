#pragma once

#include "common/background_job.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace vantor {

// Carries a job's news to the thread of the object it belongs to: each wake of
// the job becomes one queued call there (never a timer). Progressed() is
// emitted for every delivery, Ended() once, after the delivery that finds the
// job ended. A question the job waits with is answered first.
class CJobRelay final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CJobRelay)

public:
    CJobRelay(std::shared_ptr<JobControl> control, QObject* parent);
    // The wake to give the job.
    std::function<void()> Waker();

Q_SIGNALS:
    void Progressed();
    void Ended();

private:
    void deliver();

    std::shared_ptr<JobControl> m_control;
    bool m_endTold = false;
};

// A background job whose news arrives on the thread of `owner` by queued
// signals: connect to Relay()'s Progressed() (take the news) and Ended() (take
// the outcome), then Start. Going, it cancels the job and waits for it, unless
// it was released.
template <typename News, typename Result> class QueuedJob {
public:
    using Job = BackgroundJob<News, Result>;

    QueuedJob(typename Job::Work work, QObject* owner)
        : m_job(std::move(work)), m_relay(new CJobRelay(m_job.SharedControl(), owner))
    {
    }
    ~QueuedJob()
    {
        m_job.Control().ClearWake();
        delete m_relay.data();
    }
    QueuedJob(const QueuedJob&) = delete;
    QueuedJob& operator=(const QueuedJob&) = delete;

    CJobRelay& Relay() { return *m_relay; }
    void Start(const char* threadName) { m_job.Start(threadName, m_relay->Waker()); }
    void Cancel() { m_job.Cancel(); }
    bool Cancelled() const { return m_job.Cancelled(); }
    bool Ended() const { return m_job.Ended(); }
    News TakeNews() { return m_job.TakeNews(); }
    JobOutcome<Result> TakeOutcome() { return m_job.TakeOutcome(); }
    // Lets the job end on its own (cancelled first when `cancel`): nothing
    // more arrives.
    void Release(bool cancel) { m_job.Release(cancel); }

private:
    Job m_job;
    QPointer<CJobRelay> m_relay;
};

} // namespace vantor
