#pragma once

#include "common/byte_sink.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vantor {

// One thread of its own that writes (and so digests) what another thread
// receives, in the order it was handed over: the receiving thread goes on
// receiving while the last piece is written. What waits is bounded by bytes
// and by files (each file's end is one task), so memory and open files stay
// small however fast the bytes come. The destructor waits for everything.
class WriteBehind {
public:
    explicit WriteBehind(std::size_t maxPendingBytes = 8u << 20, std::size_t maxPendingEnds = 32);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // A sink whose bytes are copied and written into `target` on the thread.
    // Its Write is false once a write into the target was (the bytes after
    // such a write are dropped). `target` must live until Wait returns.
    class Sink final : public IByteSink {
    public:
        [[nodiscard]] bool Write(const char* data, std::size_t size) override;
        // Whether every byte handed over was written (valid after Wait).
        bool Failed() const;

    private:
        friend class WriteBehind;
        struct State;
        Sink(WriteBehind& owner, IByteSink& target);
        WriteBehind& m_owner;
        std::shared_ptr<State> m_state;
    };
    [[nodiscard]] std::unique_ptr<Sink> Into(IByteSink& target);

    // Runs `task` on the thread once everything handed over before it is
    // written: a file's end (digests compared, the file readied).
    void Then(std::function<void()> task);
    // Returns once everything handed over has run.
    void Wait();

private:
    struct Task {
        std::function<void()> run;
        std::size_t bytes = 0;
        bool end = false;
    };
    void post(Task task);
    void loop();

    const std::size_t m_maxBytes;
    const std::size_t m_maxEnds;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    std::size_t m_pendingBytes = 0;
    std::size_t m_pendingEnds = 0;
    bool m_running = false; // a task taken off the queue is running
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace vantor
