#include "core/charsets.h"
#include "filework/file_operation.h"
#include "filework/tick_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace vantor;

namespace {

std::vector<std::string> marks(const std::vector<FileRow>& rows)
{
    std::vector<std::string> out;
    for (const FileRow& r : rows)
        out.push_back(r.mark);
    return out;
}

} // namespace

TEST(TickRows, SelectionCommands)
{
    EXPECT_EQ(UntickedMark(), Gbk("未选中  "));
    EXPECT_EQ(TickedMark(), Gbk("己选中  "));
    std::vector<FileRow> rows = {{UntickedMark(), "a"}, {TickedMark(), "b"}, {"other", "c"}};
    EXPECT_EQ(CountTicked(rows), 2) << "any mark but the unticked one counts as ticked";
    InvertSelection(rows);
    EXPECT_EQ(marks(rows), (std::vector<std::string> {TickedMark(), UntickedMark(), UntickedMark()}));
    SelectAll(rows);
    EXPECT_EQ(CountTicked(rows), 3);
    SelectNone(rows);
    EXPECT_EQ(CountTicked(rows), 0);
    ToggleMark(rows[1]);
    EXPECT_EQ(marks(rows), (std::vector<std::string> {UntickedMark(), TickedMark(), UntickedMark()}));
}

TEST(TickRows, SizeAndTimeTexts)
{
    const test::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(TimeText(1'000'000'000), "2001-09-09 01:46:40");
    EXPECT_EQ(SizeText(5'368'709'120), "5368709120") << "sizes past 4 GB are shown whole";
}

TEST(FileOperation, BottomUpOverTheTickedRows)
{
    // Five rows, the second and the fourth ticked.
    std::vector<FileRow> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({i == 2 || i == 4 ? TickedMark() : UntickedMark(), "/f" + std::to_string(i)});
    const std::vector<FileOpItem> items = TickedRowsBottomUp(rows);

    struct View final : IFileOpView {
        void SetProgress(const std::string& text) override { texts.push_back(text); }
        void RowDone(int row) override { done.push_back(row); }
        std::vector<std::string> texts;
        std::vector<int> done;
    } view;
    std::vector<std::string> worked;
    const std::atomic<bool> noStop {false};
    const int processed = RunFileOperationLoop(
        FileOpMode::DeleteFiles, 5, items, [&](const std::string& path) { worked.push_back(path); }, view, noStop);
    EXPECT_EQ(processed, 2);
    EXPECT_EQ(worked, (std::vector<std::string> {"/f4", "/f2"}));
    EXPECT_EQ(view.texts, (std::vector<std::string> {Gbk("删除文件(5/1): /f4"), Gbk("删除文件(5/2): /f2")}));
    EXPECT_EQ(view.done, (std::vector<int> {3, 1}));
    EXPECT_EQ(FilesLeftText(3, processed), Gbk("还有文件3个, 本次删除2个"));

    struct Mode {
        FileOpMode mode;
        const char* progress;
        const char* stop;
    };
    for (const Mode& m : {Mode {FileOpMode::RecycleJunk, "放入回收站(9/3): p", "停止删除"},
             Mode {FileOpMode::RecycleFiles, "放入回收站(9/3): p", "停止删除"},
             Mode {FileOpMode::CopyFiles, "复制文件(9/3): p", "停止复制"},
             Mode {FileOpMode::ReplaceInFiles, "替换文件(9/3): p", "停止替换"}}) {
        EXPECT_EQ(FileOpProgressText(m.mode, 9, 3, "p"), Gbk(m.progress));
        EXPECT_EQ(FileOpStopText(m.mode), Gbk(m.stop));
    }

    const std::atomic<bool> stopped {true};
    worked.clear();
    EXPECT_EQ(
        RunFileOperationLoop(
            FileOpMode::DeleteFiles, 5, items, [&](const std::string& path) { worked.push_back(path); }, view, stopped),
        0);
    EXPECT_TRUE(worked.empty()) << "a stop comes before the next row";
}
