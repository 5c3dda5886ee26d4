#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vantor::test {

// An owner's thread as a window has one: woken by a job, it looks at what is
// new on its own thread (as the queued call of a window does).
class JobOwnerThread {
public:
    // The wake to give the job.
    std::function<void()> Waker()
    {
        return [this] {
            const std::lock_guard lock(m_mutex);
            ++m_wakes;
            m_woken.notify_all();
        };
    }
    // Waits for a wake not seen yet; false after `limit` without one.
    bool WaitForWake(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        const bool woken = m_woken.wait_for(lock, limit, [&] { return m_wakes > m_seen; });
        m_seen = m_wakes;
        return woken;
    }
    // The wakes so far.
    int Wakes()
    {
        const std::lock_guard lock(m_mutex);
        return m_wakes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
    int m_seen = 0;
};

} // namespace vantor::test
