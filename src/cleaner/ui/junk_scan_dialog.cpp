/*
 * Lays out the junk scan window in three steps and runs its two ways of removing ticked files.
 * prepareWalk hands the base class the rules and texts for a scan. Direct deletion is a background
 * job whose news and end come back through its relay, while recycling goes through
 * runFileOperation and is summed up when that returns. Both need a window that is not busy and a
 * ticked row, and both pass the StillJunk check to the act on each file.
 */
#include "cleaner/ui/junk_scan_dialog.h"

#include "core/charsets.h"
#include "filework/entry_acts.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"
#include "web/web_browser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

namespace {

const std::string& chooseFirst()
{
    // Converted once, on first use; the reference returned stays valid for later calls.
    static const std::string text = Gbk("请先选择需要删除的文件");
    return text;
}

QLabel* label(const char* text, QWidget* parent, const QColor& colour = QColor(18, 22, 26))
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

} // namespace

// The rules are held by reference and read again for scans and deletions, so the caller must keep
// them alive as long as the window.
CJunkScanDlg::CJunkScanDlg(const CJunkRules& rules, NativePath root, const std::string& pageAddress,
    IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : CFileListWindow(prompter, parent),
      m_rules(rules),
      m_root(std::move(root)),
      m_platform(platform),
      m_page(new CWebBrowser2(this)),
      m_drive(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("扫描系统垃圾文件"));
    resize(720, 560);
    UseThemeBackground(this);
    addButton(1013, "直接删除(删除后不可恢复)");
    addButton(1014, "放入回收站(速度慢,可恢复)");
    addButton(1003, "停止删除");
    setActionButtons({1013, 1014});
    m_drive->setReadOnly(true);
    m_drive->setAccessibleName(QString::fromUtf8("需清理的硬盘"));
    m_drive->setText(FromGbk(Gbk("需清理的硬盘:") + m_root.DisplayGbk()));
    m_page->setFixedHeight(90);
    m_page->setAccessibleName(QString::fromUtf8("清理说明"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    auto* step1 = new QHBoxLayout;
    step1->addWidget(label("第1步:扫描垃圾文件", this));
    step1->addWidget(m_drive, 1);
    step1->addWidget(Button(1011));
    step1->addWidget(Button(1012));
    layout->addLayout(step1);
    auto* step2 = new QHBoxLayout;
    step2->addWidget(label("第2步:选择要清理的文件", this));
    step2->addWidget(Button(1067));
    step2->addWidget(Button(1051));
    step2->addWidget(Button(1053));
    step2->addStretch(1);
    layout->addLayout(step2);
    layout->addWidget(label("垃圾文件列表:", this));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_path);
    auto* step3 = new QHBoxLayout;
    step3->addWidget(label("第3步:选择清理方式", this));
    step3->addWidget(Button(1013));
    step3->addWidget(Button(1014));
    step3->addWidget(label("第一次建议使用此方式", this, QColor(255, 0, 0)));
    step3->addWidget(Button(1003));
    layout->addLayout(step3);
    layout->addWidget(m_status);

    fitButtonRow({1011, 1012, 1067, 1051, 1053, 1013, 1014, 1003});
    connect(Button(1003), &QPushButton::clicked, this, &CJunkScanDlg::StopWork);
    connect(Button(1013), &QPushButton::clicked, this, &CJunkScanDlg::DeleteTicked);
    connect(Button(1014), &QPushButton::clicked, this, &CJunkScanDlg::RecycleTicked);
    startIdle();
    m_page->Navigate(pageAddress + "_t");
}

CFileListWindow::Walk CJunkScanDlg::prepareWalk()
{
    // The rules' own roots: the same scan as the direct clean and vantor-tool's.
    return {m_rules.WalkRoots(), m_rules.AsScanRules(), JunkScanStartText(),
        [](const ScanCounts& c) { return JunkScanEndText(c.filesSeen, c.filesListed, c.bytes); }};
}

// Being busy is not enough: without m_deleting, which only direct deletion sets, the stop button
// stays off.
void CJunkScanDlg::idleChanged(bool idle) { Button(1003)->setEnabled(!idle && m_deleting); }

void CJunkScanDlg::DeleteTicked()
{
    // Tested before the ticks, so a busy window ignores the click instead of asking for a choice.
    if (Busy())
        return;
    if (!anyTicked(chooseFirst()))
        return;
    // Set ahead of setWorking, so that an idleChanged call made from there already sees a deletion
    // under way.
    m_deleting = true;
    setWorking(true);
    // Everything the job needs of the window is taken here, on the window's
    // thread; its texts and done rows come back as news.
    m_delete = std::make_unique<QueuedJob<FileOpNews, FileOpCounts>>(
        FileOpJobWork(FileOpMode::DeleteFiles, BottomUp(m_list->Model().Rows()),
            [still = m_rules.StillJunk()](const ListedEntry& e, JobControl&) { return DeleteListed(e, still); }),
        this);
    connect(&m_delete->Relay(), &CJobRelay::Progressed, this, [this] {
        // Direct deletion's texts go to the status line.
        const FileOpNews news = m_delete->TakeNews();
        // Rows are removed by id because positions shift as the list shrinks: once row 3 is gone,
        // the old row 4 is row 3.
        m_list->Model().RemoveRowsById(news.Leaving());
        // News may bring only leaving rows; the last text then stays on the status line.
        if (!news.progress.empty())
            setStatus(FromGbk(news.progress));
    });
    connect(&m_delete->Relay(), &CJobRelay::Ended, this, [this] {
        // The outcome's end is not looked at: a stopped deletion is summed up like a finished one,
        // with the counts it reached.
        const FileOpCounts counts = m_delete->TakeOutcome().result;
        setStatus(FromGbk(FilesLeftText(m_list->Model().rowCount(), counts.processed) + NotDoneText(counts)));
        // Cleared before setWorking for the same reason as it was set before it. The job itself
        // stays in m_delete until the next deletion replaces it, since this code runs inside a
        // signal of the job's own relay.
        m_deleting = false;
        setWorking(false);
    });
    // Started after both connections are made, so neither news nor the end can come before
    // something listens.
    m_delete->Start("vantor-fileop");
}

void CJunkScanDlg::stopOwnWork()
{
    // Null until the first direct deletion. Cancel only asks the job to stop; the window's state
    // is reset when Ended arrives.
    if (m_delete)
        m_delete->Cancel();
}

void CJunkScanDlg::RecycleTicked()
{
    if (Busy() || !anyTicked(chooseFirst()))
        return;
    // The trash folder and the check are captured as values of the lambda's own, so it does not go
    // back to m_rules for each file. m_deleting is not set here, so idleChanged keeps button 1003
    // off.
    const FileOpCounts counts = runFileOperation(FileOpMode::RecycleJunk,
        [trash = m_rules.Roots().TrashFolder(), still = m_rules.StillJunk()](
            const ListedEntry& e, JobControl&) { return TrashListed(e, trash, still); });
    setStatus(FromGbk(
        FilesLeftText(m_list->Model().rowCount(), counts.processed, FileOpMode::RecycleJunk) + NotDoneText(counts)));
}

} // namespace vantor
