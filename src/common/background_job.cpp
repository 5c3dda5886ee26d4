/*
 * Lets a job's thread and its owner wake, question and cancel each other, and keeps the job
 * threads so that they can be joined. A wake stays pending until BeginDelivery, so many reports
 * cost one wake-up; a question put by CallOwner is answered in that same BeginDelivery. One mutex
 * per control guards this exchange. A separate process-wide list holds the threads: starting a job
 * joins those that have ended, and stopping cancels and joins the rest.
 */
#include "common/background_job.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include <pthread.h>

namespace vantor {

bool JobControl::CallOwner(const std::function<void()>& call)
{
    std::unique_lock lock(m_mutex);
    if (m_inline) {
        lock.unlock();
        call();
        return true;
    }
    if (m_cancel.load())
        return false;
    // Only the address is stored. That holds because this function does not return until the owner
    // has run the call, or until the question is withdrawn below under the same lock.
    m_question = &call;
    m_questionTaken = false;
    const std::uint64_t before = m_answeredCount;
    if (!m_wakePending && m_wake) {
        m_wakePending = true;
        m_wake();
    }
    // The count shows the answer: from 4 it goes to 5 once the call has returned. A cancel ends
    // the wait only while the question has not been taken.
    m_answered.wait(lock, [&] { return m_answeredCount != before || (m_cancel.load() && !m_questionTaken); });
    if (m_answeredCount != before)
        return true;
    m_question = nullptr;
    return false;
}

void JobControl::Cancel()
{
    // The flag changes under the lock, so a waiter that has just tested it cannot fall asleep
    // after the notify and miss it.
    const std::lock_guard lock(m_mutex);
    m_cancel.store(true);
    m_answered.notify_all();
}

bool JobControl::Ended() const
{
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

void JobControl::SetWake(std::function<void()> wake, bool inlineCalls)
{
    const std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
    m_inline = inlineCalls;
}

void JobControl::BeginDelivery()
{
    const std::function<void()>* question = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        m_wakePending = false;
        if (m_question != nullptr && !m_questionTaken) {
            question = m_question;
            // Keeps a nested BeginDelivery, made while the question runs, from running it again.
            // The call itself is made without the lock, so it may use this control.
            m_questionTaken = true;
        }
    }
    if (question == nullptr)
        return;
    (*question)();
    const std::lock_guard lock(m_mutex);
    m_question = nullptr;
    m_questionTaken = false;
    ++m_answeredCount;
    m_answered.notify_all();
}

void JobControl::wakeOwner()
{
    std::unique_lock lock(m_mutex);
    if (m_wakePending || !m_wake)
        return;
    m_wakePending = true;
    if (!m_inline) {
        // Under the lock: the owner clears the wake before it goes, so it is
        // never called for an owner that is gone.
        m_wake();
        return;
    }
    // On the owner's own thread, which takes the lock to look.
    const std::function<void()> wake = m_wake;
    // The wake set by RunHere calls BeginDelivery and TakeNews, which lock this mutex; holding it
    // here would deadlock.
    lock.unlock();
    wake();
}

void JobControl::markEnded()
{
    const std::lock_guard lock(m_mutex);
    m_ended = true;
}

namespace {

class JobThreads {
public:
    static JobThreads& Instance()
    {
        static JobThreads threads;
        return threads;
    }
    JobThreads() = default;
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;
    ~JobThreads() { StopAndJoin(); }

    std::uint64_t Start(const char* name, std::weak_ptr<JobControl> control, std::function<void()> body)
    {
        std::vector<std::thread> ended;
        std::uint64_t id = 0;
        {
            const std::lock_guard lock(m_mutex);
            takeEnded(ended);
            // Ids start at 1, so 0 can stand for no thread in BackgroundJob.
            id = ++m_lastId;
            auto done = std::make_shared<std::atomic<bool>>(false);
            char shortName[16] = {};
            std::strncpy(shortName, name, sizeof shortName - 1);
            std::thread thread([body = std::move(body), done, shortName]() mutable {
                ::pthread_setname_np(::pthread_self(), shortName);
                body();
                // What the work held goes with its end.
                body = nullptr;
                done->store(true);
            });
            m_threads.push_back({id, std::move(thread), std::move(control), std::move(done)});
        }
        for (std::thread& t : ended)
            t.join();
        return id;
    }

    void Join(std::uint64_t id)
    {
        std::thread thread;
        {
            const std::lock_guard lock(m_mutex);
            const auto it
                = std::find_if(m_threads.begin(), m_threads.end(), [id](const Entry& e) { return e.id == id; });
            if (it == m_threads.end())
                return;
            // Taken out of the list first, so the wait needs no lock and other jobs can start or
            // be joined meanwhile.
            thread = std::move(it->thread);
            m_threads.erase(it);
        }
        thread.join();
    }

    void StopAndJoin()
    {
        std::vector<Entry> threads;
        {
            const std::lock_guard lock(m_mutex);
            // The swap empties the list, so a second call, such as the destructor's after
            // StopBackgroundJobs, finds nothing left to join. All controls are cancelled before
            // the first join, so the jobs wind down together.
            threads.swap(m_threads);
        }
        for (Entry& e : threads)
            if (const auto control = e.control.lock())
                control->Cancel();
        for (Entry& e : threads)
            e.thread.join();
    }

private:
    struct Entry {
        std::uint64_t id;
        std::thread thread;
        std::weak_ptr<JobControl> control;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void takeEnded(std::vector<std::thread>& ended)
    {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (it->done->load()) {
                ended.push_back(std::move(it->thread));
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::vector<Entry> m_threads;
    std::uint64_t m_lastId = 0;
};

} // namespace

namespace job_threads {

std::uint64_t Start(const char* name, std::weak_ptr<JobControl> control, std::function<void()> body)
{
    return JobThreads::Instance().Start(name, std::move(control), std::move(body));
}

void Join(std::uint64_t id) { JobThreads::Instance().Join(id); }

} // namespace job_threads

void StopBackgroundJobs() { JobThreads::Instance().StopAndJoin(); }

} // namespace vantor
