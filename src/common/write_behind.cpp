/*
 * Moves writes off the calling thread by queueing closures that one worker thread runs in order.
 * Sink::Write and Then both hand their work to post, which blocks while the queue is at its
 * bounds, and loop runs each task with the mutex released. That mutex guards the queue, counters
 * and flags; a single condition variable serves posters, Wait and the worker, so it is signalled
 * with notify_all to reach whichever of them can go on.
 */
#include "common/write_behind.h"

#include <atomic>
#include <string>

namespace vantor {

// Shared by the sink and its queued tasks, so the flag and the reference outlive a sink destroyed
// while its pieces still wait.
struct WriteBehind::Sink::State {
    explicit State(IByteSink& t) : target(t) {}
    IByteSink& target;
    std::atomic<bool> failed {false};
};

WriteBehind::Sink::Sink(WriteBehind& owner, IByteSink& target)
    : m_owner(owner), m_state(std::make_shared<State>(target))
{
}

bool WriteBehind::Sink::Write(const char* data, std::size_t size)
{
    if (m_state->failed.load(std::memory_order_relaxed))
        return false;
    if (size == 0)
        return true;
    auto piece = std::make_shared<std::string>(data, size);
    m_owner.post(
        {[state = m_state, piece] {
             if (!state->failed.load(std::memory_order_relaxed) && !state->target.Write(piece->data(), piece->size()))
                 state->failed.store(true, std::memory_order_relaxed);
         },
            size, false});
    return true;
}

bool WriteBehind::Sink::Failed() const { return m_state->failed.load(std::memory_order_relaxed); }

// A bound of 0 ends is raised to 1: with 0, `m_pendingEnds < m_maxEnds` could never hold and Then
// would block forever.
WriteBehind::WriteBehind(std::size_t maxPendingBytes, std::size_t maxPendingEnds)
    : m_maxBytes(maxPendingBytes), m_maxEnds(maxPendingEnds == 0 ? 1 : maxPendingEnds)
{
    m_thread = std::thread([this] { loop(); });
}

WriteBehind::~WriteBehind()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::unique_ptr<WriteBehind::Sink> WriteBehind::Into(IByteSink& target)
{
    return std::unique_ptr<Sink>(new Sink(*this, target));
}

void WriteBehind::Then(std::function<void()> task) { post({std::move(task), 0, true}); }

void WriteBehind::post(Task task)
{
    std::unique_lock lock(m_mutex);
    // A piece larger than the bound waits only until nothing else does.
    m_changed.wait(lock, [&] {
        // With a bound of 8 and 5 pending, a piece of 4 waits (9 > 8) and one of 3 enters; a piece
        // of 20 enters at 0 pending.
        const bool roomForBytes = m_pendingBytes == 0 || m_pendingBytes + task.bytes <= m_maxBytes;
        const bool roomForEnd = !task.end || m_pendingEnds < m_maxEnds;
        return roomForBytes && roomForEnd;
    });
    m_pendingBytes += task.bytes;
    m_pendingEnds += task.end ? 1 : 0;
    m_tasks.push_back(std::move(task));
    lock.unlock();
    m_changed.notify_all();
}

void WriteBehind::Wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_tasks.empty() && !m_running; });
}

void WriteBehind::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
        if (m_tasks.empty())
            return; // stopped, and everything handed over has run
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running = true;
        lock.unlock();
        task.run();
        task.run = nullptr; // what it holds goes before the next task
        lock.lock();
        m_running = false;
        // Given back only after the run, so the piece being written still counts against the
        // bound.
        m_pendingBytes -= task.bytes;
        m_pendingEnds -= task.end ? 1 : 0;
        m_changed.notify_all();
    }
}

} // namespace vantor
