#include "cleaner/ui/clean_start_dialog.h"

#include "cleaner/ui/junk_scan_dialog.h"
#include "core/charsets.h"
#include "filework/entry_acts.h"
#include "gui/dialog_keys.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"
#include "web/web_browser.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

std::string DirectCleanProgressText(int filesSeen, int deleted, const std::string& folder)
{
    return Gbk("扫描文件 总共") + std::to_string(filesSeen) + Gbk("个, 删除垃圾") + std::to_string(deleted) + Gbk("个 ")
        + folder;
}

std::string DirectCleanEndText(int filesSeen, int deleted, std::int64_t bytes)
{
    // The shift by 20 divides by 1048576 and drops the remainder, so 3500000 bytes are shown as
    // 3M.
    return Gbk("扫描结束 总共") + std::to_string(filesSeen) + Gbk("个, 删除垃圾") + std::to_string(deleted)
        + Gbk("个, 垃圾文件") + std::to_string(bytes) + Gbk("字节(") + std::to_string(bytes >> 20) + "M)";
}

CCleanStartDlg::CCleanStartDlg(const CJunkRules& rules, const std::string& pageAddress, IPlatform& platform,
    IPrompter& prompter, const NativePath& systemRoot, QWidget* parent)
    : QDialog(parent),
      m_rules(rules),
      m_pageAddress(pageAddress),
      m_platform(platform),
      m_prompter(prompter),
      m_page(new CWebBrowser2(this)),
      // Column 1 holds the mount point itself, not a row number; the box is
      // ticked on the drive marked for cleaning.
      m_drives(new CPlainView({80, 80, 200}, PlainOptions {false, -1}, this)),
      m_status(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Vantor"));
    resize(560, 460);
    UseThemeBackground(this);
    m_page->setFixedHeight(120);
    m_page->setAccessibleName(QString::fromUtf8("清理说明"));

    m_status->setReadOnly(true);
    m_status->setAccessibleName(QString::fromUtf8("状态"));
    QPalette green = m_status->palette();
    green.setColor(QPalette::Text, QColor(0, 128, 0));
    m_status->setPalette(green);

    const std::pair<int, const char*> buttons[]
        = {{3, "扫描垃圾文件并提示(第一次使用时建议使用此方式)"}, {1004, "直接清理垃圾文件"}, {1019, "关闭"}};
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setFixedHeight(22);
        m_buttons[id] = b;
    }
    auto* disks = new QGroupBox(QString::fromUtf8("系统硬盘信息"), this);
    auto* disksLayout = new QVBoxLayout(disks);
    disksLayout->addWidget(m_drives);
    auto* ways = new QGroupBox(QString::fromUtf8("清理方式"), this);
    auto* waysLayout = new QVBoxLayout(ways);
    waysLayout->addWidget(m_buttons[3]);
    auto* row = new QHBoxLayout;
    row->addWidget(m_buttons[1004]);
    row->addStretch(1);
    row->addWidget(m_buttons[1019]);
    waysLayout->addLayout(row);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addWidget(disks, 1);
    layout->addWidget(ways);
    layout->addWidget(m_status);

    connect(m_buttons[3], &QPushButton::clicked, this, &CCleanStartDlg::ScanAndPrompt);
    connect(m_buttons[1004], &QPushButton::clicked, this, &CCleanStartDlg::CleanDirectly);
    connect(m_buttons[1019], &QPushButton::clicked, this, &QWidget::close);

    m_page->Navigate(m_pageAddress + "_o");
    // A handful of volumes: listed at once on this thread.
    m_driveRows = new CDriveTableModel(DriveTable(m_platform.MountedVolumes(), systemRoot), this);
    m_drives->setModel(m_driveRows);
}

// A clean still running is cancelled and waited for as its job goes.
CCleanStartDlg::~CCleanStartDlg() = default;

QString CCleanStartDlg::StatusText() const { return m_status->text(); }
QPushButton* CCleanStartDlg::Button(int id) const { return m_buttons.at(id); }

void CCleanStartDlg::CleanDirectly()
{
    if (m_running) {
        m_prompter.ShowMessage(Gbk("己在扫描"));
        return;
    }
    const NativePath root = ChosenRoot();
    if (root.empty())
        return; // no system drive found: nothing is walked
    m_buttons[1004]->setEnabled(false);
    m_buttons[3]->setEnabled(false);
    m_running = true;
    m_clean = std::make_unique<QueuedJob<ScanNews, std::string>>(
        [&rules = m_rules](JobContext<ScanNews>& job) {
            // Every junk entry found is deleted at once, reached again by its
            // folder's handle and only while it is still what the walk saw.
            ScanRules deleting = rules.AsScanRules();
            deleting.progressText = &DirectCleanProgressText;
            deleting.tellStop = false;
            // Only what the folder rules find goes without review: files found
            // by their names alone are left for the scan window.
            struct Deleter final : IScanSink {
                Deleter(JobContext<ScanNews>& j, const CJunkRules& r) : texts(j), rules(r), still(r.StillJunk()) {}
                void AddRow(ListedEntry entry) override
                {
                    if (rules.Match(entry.path.Bytes(), entry.status) != JunkMatch::Folder) {
                        ++review;
                        skippedBytes += entry.status.size;
                    } else if (DeleteListed(entry, still) == ActResult::Changed) {
                        ++changed;
                        skippedBytes += entry.status.size;
                    }
                }
                void SetStatus(const std::string& text) override { texts.SetStatus(text); }
                ScanNewsSink texts;
                const CJunkRules& rules;
                StillListed still;
                int changed = 0;
                int review = 0;
                std::int64_t skippedBytes = 0;
            } sink(job, rules);
            const ScanCounts counts = WalkRoots(rules.WalkRoots(), deleting, sink, job);
            return DirectCleanEndText(counts.filesSeen, counts.filesListed - sink.changed - sink.review,
                       counts.bytes - sink.skippedBytes)
                + ChangedText(sink.changed) + LeftForReviewText(sink.review);
        },
        this);
    connect(&m_clean->Relay(), &CJobRelay::Progressed, this, [this] {
        if (const ScanNews news = m_clean->TakeNews(); news.status)
            m_status->setText(FromGbk(*news.status));
    });
    connect(&m_clean->Relay(), &CJobRelay::Ended, this, &CCleanStartDlg::cleanEnded);
    m_clean->Start("vantor-clean");
}

// The result is shown before m_running is cleared, and from then on the window can be closed and a
// new clean started.
void CCleanStartDlg::cleanEnded()
{
    m_status->setText(FromGbk(m_clean->TakeOutcome().result));
    m_running = false;
    m_buttons[1004]->setEnabled(true);
    m_buttons[3]->setEnabled(true);
}

void CCleanStartDlg::ScanAndPrompt()
{
    const NativePath root = ChosenRoot();
    if (root.empty())
        return;
    CJunkScanDlg scan(m_rules, root, m_pageAddress, m_platform, m_prompter, this);
    scan.exec();
    close();
}

// Closing is refused during a clean even when the user agrees to stop it, because Cancel only asks
// the job to end. The window can be closed once cleanEnded has run, so the user has to close it
// again.
bool CCleanStartDlg::mayClose()
{
    if (!m_running)
        return true;
    if (m_prompter.Ask(Gbk("正在删除垃圾文件不能退出窗口\r\n你是否需要停止删除垃圾？")) && m_clean)
        m_clean->Cancel();
    return false;
}

void CCleanStartDlg::closeEvent(QCloseEvent* event)
{
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

// Rejecting the dialog and closing the window are separate ways out, so both ask mayClose. With
// only one guarded, the other would let the window go in the middle of a deletion.
void CCleanStartDlg::reject()
{
    if (mayClose())
        QDialog::reject();
}

void CCleanStartDlg::keyPressEvent(QKeyEvent* event)
{
    // In a QDialog, Enter can press a button and Escape rejects. Both are caught before the base
    // class sees them, so a stray Enter cannot start a deletion.
    if (SwallowEnterAndEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace vantor
