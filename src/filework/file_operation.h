#pragma once

#include "filework/tick_rows.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace vantor {

// The file operation window's modes.
enum class FileOpMode : int { RecycleJunk = 0, DeleteFiles = 1, RecycleFiles = 2, CopyFiles = 3, ReplaceInFiles = 4 };

// "放入回收站(%d/%d): %s" and the like (GBK): n rows when the run began, the
// 1-based ordinal of the file being processed, its path.
std::string FileOpProgressText(FileOpMode mode, int rowsAtStart, int ordinal, const std::string& path);
// The stop button's text (GBK).
std::string FileOpStopText(FileOpMode mode);
// The text while a stop is pending (GBK).
std::string FileOpStoppingText();
// "还有文件%d个, 本次删除%d个" (GBK).
std::string FilesLeftText(int rowsLeft, int processed);

// One ticked row to process: its index in the list when the run began, and its path.
struct FileOpItem {
    int row;
    std::string path;
};

// The ticked rows from the last to the first. Processing them in this order
// and removing each row after it keeps every index still to come valid.
std::vector<FileOpItem> TickedRowsBottomUp(const std::vector<FileRow>& rows);

// Where the loop reports, called on the working thread.
class IFileOpView {
public:
    virtual ~IFileOpView() = default;
    virtual void SetProgress(const std::string& text) = 0;
    // The row is done: the list drops it.
    virtual void RowDone(int row) = 0;
};

// The loop of the file operation window: for each item, stopping before it
// when `stop` is set, the progress text, the work on its path, and the row
// removed. A failed work counts as processed like any other (its result is
// not reported), as the rows of an attempt are gone all the same.
// Returns the number processed.
int RunFileOperationLoop(FileOpMode mode, int rowsAtStart, const std::vector<FileOpItem>& items,
    const std::function<void(const std::string& path)>& work, IFileOpView& view, const std::atomic<bool>& stop);

} // namespace vantor
