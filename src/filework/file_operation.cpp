#include "filework/file_operation.h"

#include "core/charsets.h"

namespace vantor {

std::string FileOpProgressText(FileOpMode mode, int rowsAtStart, int ordinal, const std::string& path)
{
    const char* verb = "放入回收站";
    switch (mode) {
    case FileOpMode::DeleteFiles: verb = "删除文件"; break;
    case FileOpMode::CopyFiles: verb = "复制文件"; break;
    case FileOpMode::ReplaceInFiles: verb = "替换文件"; break;
    case FileOpMode::RecycleJunk:
    case FileOpMode::RecycleFiles: break;
    }
    return Gbk(verb) + "(" + std::to_string(rowsAtStart) + "/" + std::to_string(ordinal) + "): " + path;
}

std::string FileOpStopText(FileOpMode mode)
{
    switch (mode) {
    case FileOpMode::CopyFiles: return Gbk("停止复制");
    case FileOpMode::ReplaceInFiles: return Gbk("停止替换");
    case FileOpMode::RecycleJunk:
    case FileOpMode::DeleteFiles:
    case FileOpMode::RecycleFiles: break;
    }
    return Gbk("停止删除");
}

std::string FileOpStoppingText() { return Gbk("正在停止,请等候..."); }

std::string FilesLeftText(int rowsLeft, int processed)
{
    return Gbk("还有文件") + std::to_string(rowsLeft) + Gbk("个, 本次删除") + std::to_string(processed) + Gbk("个");
}

std::vector<FileOpItem> TickedRowsBottomUp(const std::vector<FileRow>& rows)
{
    std::vector<FileOpItem> items;
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
        if (IsTicked(rows[static_cast<std::size_t>(i)]))
            items.push_back({i, rows[static_cast<std::size_t>(i)].path});
    return items;
}

int RunFileOperationLoop(FileOpMode mode, int rowsAtStart, const std::vector<FileOpItem>& items,
    const std::function<void(const std::string& path)>& work, IFileOpView& view, const std::atomic<bool>& stop)
{
    int processed = 0;
    for (const FileOpItem& item : items) {
        if (stop.load())
            break;
        view.SetProgress(FileOpProgressText(mode, rowsAtStart, processed + 1, item.path));
        work(item.path);
        ++processed;
        view.RowDone(item.row);
    }
    return processed;
}

} // namespace vantor
