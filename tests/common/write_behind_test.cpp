#include "common/write_behind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vantor;

namespace {

// Records what reaches it; can be held shut, and can refuse from a byte count on.
class Target final : public IByteSink {
public:
    explicit Target(std::size_t refuseFrom = SIZE_MAX) : m_refuseFrom(refuseFrom) {}
    bool Write(const char* data, std::size_t size) override
    {
        std::unique_lock lock(m_mutex);
        m_open.wait(lock, [&] { return !m_shut; });
        ++writes;
        if (bytes.size() + size > m_refuseFrom)
            return false;
        bytes.append(data, size);
        return true;
    }
    void Shut()
    {
        std::lock_guard lock(m_mutex);
        m_shut = true;
    }
    void Open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_shut = false;
        }
        m_open.notify_all();
    }
    std::string bytes;
    int writes = 0;

private:
    const std::size_t m_refuseFrom;
    std::mutex m_mutex;
    std::condition_variable m_open;
    bool m_shut = false;
};

std::string piece(int n, std::size_t size) { return std::string(size, static_cast<char>('a' + n % 26)); }

} // namespace

TEST(WriteBehind, EachTargetGetsItsBytesInOrderAndItsEndAfterThem)
{
    std::vector<Target> targets(5);
    std::vector<std::string> expected(targets.size());
    std::vector<std::string> atEnd(targets.size());
    {
        WriteBehind behind(64 * 1024, 2);
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const auto sink = behind.Into(targets[t]);
            for (int n = 0; n < 40; ++n) {
                const std::string bytes = piece(n + static_cast<int>(t), 1000 + 97 * static_cast<std::size_t>(n));
                EXPECT_TRUE(sink->Write(bytes.data(), bytes.size()));
                expected[t] += bytes;
            }
            behind.Then([&, t] { atEnd[t] = targets[t].bytes; });
        }
        behind.Wait();
        for (std::size_t t = 0; t < targets.size(); ++t) {
            EXPECT_EQ(targets[t].bytes, expected[t]) << t;
            EXPECT_EQ(atEnd[t], expected[t]) << "the end ran after every byte of " << t;
        }
        // Left with work handed over: the destructor runs it before it returns.
        const auto sink = behind.Into(targets[0]);
        EXPECT_TRUE(sink->Write("tail", 4));
        behind.Then([&] { atEnd[0] = "ran"; });
    }
    EXPECT_EQ(targets[0].bytes, expected[0] + "tail");
    EXPECT_EQ(atEnd[0], "ran");
}

TEST(WriteBehind, AFailedWriteEndsTheSinkAndWhatFollowsIsDropped)
{
    Target target(2500);
    WriteBehind behind;
    const auto sink = behind.Into(target);
    const std::string bytes(1000, 'x');
    // The refusal is seen by the writing thread at its next write after it
    // happened: at the latest once the thread has caught up.
    for (int n = 0; n < 3; ++n)
        (void)sink->Write(bytes.data(), bytes.size()); // which of them sees the refusal depends on the thread
    behind.Wait();
    EXPECT_TRUE(sink->Failed());
    EXPECT_FALSE(sink->Write(bytes.data(), bytes.size()));
    behind.Wait();
    EXPECT_EQ(target.bytes.size(), 2000u);
    EXPECT_EQ(target.writes, 3) << "nothing after the refused write reaches the target";

    // Another sink of the same thread is not touched by it.
    Target other;
    const auto second = behind.Into(other);
    EXPECT_TRUE(second->Write("ok", 2));
    behind.Wait();
    EXPECT_FALSE(second->Failed());
    EXPECT_EQ(other.bytes, "ok");
}

// While the thread cannot write, the handing thread stops at the bounds: the
// bytes waiting or being written (a piece larger than the bound passes when
// alone), and the files' ends waiting or running.
TEST(WriteBehind, WhatWaitsIsBoundedByBytesAndByEnds)
{
    struct Case {
        const char* what;
        std::size_t maxBytes;
        std::size_t maxEnds;
        std::size_t pieceSize;
        bool ends;
        int expectedHandedOver; // while the target is shut
    };
    const Case cases[] = {
        // The piece being written counts until it is: two fill 2 KiB.
        {"bytes", 2 * 1024, 100, 1024, false, 2},
        // A piece over the bound passes only when nothing else waits.
        {"large pieces", 1024, 100, 4096, false, 1},
        // Ends of empty files: the one running and one more.
        {"ends", 1 << 20, 2, 0, true, 2},
    };
    for (const Case& c : cases) {
        Target target;
        target.Shut();
        std::atomic<int> handedOver {0};
        {
            WriteBehind behind(c.maxBytes, c.maxEnds);
            const auto sink = behind.Into(target);
            if (c.ends) // the first end is held in the target
                behind.Then([&] { target.Write("", 0); });
            std::thread hander([&] {
                for (int n = c.ends ? 1 : 0; n < 10; ++n) {
                    if (c.ends)
                        behind.Then([] {});
                    else
                        EXPECT_TRUE(sink->Write(piece(n, c.pieceSize).data(), c.pieceSize)) << c.what;
                    ++handedOver;
                }
            });
            // Time for the handing thread to run into the bound; it never
            // passes it, however long it is given.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(handedOver.load() + (c.ends ? 1 : 0), c.expectedHandedOver) << c.what;
            target.Open();
            hander.join();
            behind.Wait();
        }
        EXPECT_EQ(handedOver.load(), c.ends ? 9 : 10) << c.what;
        if (!c.ends) {
            EXPECT_EQ(target.bytes.size(), 10 * c.pieceSize) << c.what;
        }
    }
}
