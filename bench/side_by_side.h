#pragma once

// What the side-by-side benchmarks share: a stopwatch, a sink that counts a
// walk's rows, and the best of three alternating rounds of our code and a
// standard tool's command.
#include "filework/folder_walk.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace bench {

inline double Seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class CountingSink final : public vantor::IScanSink {
public:
    void AddRow(vantor::ListedEntry) override { ++rows; }
    void SetStatus(const std::string&) override {}
    long rows = 0;
};

struct Times {
    double ours = 1e300;
    double theirs = 1e300;
    long listed = 0; // rows our walk listed
};

// The best times of three alternating rounds: the command (which must
// succeed) and a walk of `root` with `rules`.
inline Times BestOfThree(const std::string& command, const std::string& root, const vantor::ScanRules& rules)
{
    Times t;
    for (int round = 0; round < 3; ++round) {
        t.theirs = std::min(t.theirs, Seconds([&] {
            if (std::system(command.c_str()) != 0)
                std::exit(1);
        }));
        t.ours = std::min(t.ours, Seconds([&] {
            CountingSink sink;
            vantor::ScanCounts counts;
            const std::atomic<bool> stop {false};
            vantor::ScanFolder(vantor::NativePath(root), rules, sink, counts, stop);
            t.listed = sink.rows;
        }));
    }
    return t;
}

} // namespace bench
