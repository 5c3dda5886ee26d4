#pragma once

#include "filework/folder_walk.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace vantor {

// What a walking worker hands its window: rows found and the latest status
// text, collected under a lock and taken in batches by the window's thread,
// so the worker never touches a widget.
class ScanHandoff final : public IScanSink {
public:
    void AddRow(ListedEntry row) override;
    void SetStatus(const std::string& text) override;

    struct Batch {
        std::vector<ListedEntry> rows;
        std::vector<std::string> statuses; // in order; the last one stays on the status line
        bool finished = false;
    };
    Batch Take();
    void Finish();

    std::atomic<bool> stop {false};

private:
    std::mutex m_mutex;
    Batch m_pending;
};

} // namespace vantor
