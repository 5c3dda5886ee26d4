#include "cleaner/ui/junk_scan_dialog.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "core/charsets.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"
#include "gui/dialog_keys.h"
#include "gui/qt_text.h"
#include "web/web_browser.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantor {

namespace {

const std::string& chooseFirst()
{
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

CJunkScanDlg::CJunkScanDlg(const CJunkRules& rules, std::string root, const std::string& pageAddress,
    IPlatform& platform, IPrompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_rules(rules),
      m_root(std::move(root)),
      m_platform(platform),
      m_prompter(prompter),
      m_page(new CWebBrowser2(this)),
      m_drive(new QLineEdit(this)),
      m_list(new CTickList(this)),
      m_path(new QLineEdit(this)),
      m_status(new QLineEdit(this)),
      m_poll(new QTimer(this))
{
    setWindowTitle(QString::fromUtf8("扫描系统垃圾文件"));
    resize(720, 560);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(178, 246, 250));
    setPalette(pal);
    setAutoFillBackground(true);
    const std::pair<int, const char*> buttons[]
        = {{1011, "开始扫描"}, {1012, "停止扫描"}, {1067, "全部选中"}, {1051, "全部取消"}, {1053, "反向选择"},
            {1013, "直接删除(删除后不可恢复)"}, {1014, "放入回收站(速度慢,可恢复)"}, {1003, "停止删除"}};
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        b->setFixedHeight(22); // the button row's height
        m_buttons[id] = b;
    }
    m_drive->setReadOnly(true);
    m_drive->setText(FromGbk(Gbk("需清理的硬盘:") + FromNativePath(m_root)));
    m_path->setReadOnly(true);
    m_status->setReadOnly(true);
    m_page->setFixedHeight(90);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    auto* step1 = new QHBoxLayout;
    step1->addWidget(label("第1步:扫描垃圾文件", this));
    step1->addWidget(m_drive, 1);
    step1->addWidget(m_buttons[1011]);
    step1->addWidget(m_buttons[1012]);
    layout->addLayout(step1);
    auto* step2 = new QHBoxLayout;
    step2->addWidget(label("第2步:选择要清理的文件", this));
    step2->addWidget(m_buttons[1067]);
    step2->addWidget(m_buttons[1051]);
    step2->addWidget(m_buttons[1053]);
    step2->addStretch(1);
    layout->addLayout(step2);
    layout->addWidget(label("垃圾文件列表:", this));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_path);
    auto* step3 = new QHBoxLayout;
    step3->addWidget(label("第3步:选择清理方式", this));
    step3->addWidget(m_buttons[1013]);
    step3->addWidget(m_buttons[1014]);
    step3->addWidget(label("第一次建议使用此方式", this, QColor(255, 0, 0)));
    step3->addWidget(m_buttons[1003]);
    layout->addLayout(step3);
    layout->addWidget(m_status);

    connect(m_buttons[1011], &QPushButton::clicked, this, &CJunkScanDlg::StartScan);
    connect(m_buttons[1012], &QPushButton::clicked, this, &CJunkScanDlg::StopWork);
    connect(m_buttons[1003], &QPushButton::clicked, this, &CJunkScanDlg::StopWork);
    connect(m_buttons[1067], &QPushButton::clicked, this, [this] { m_list->Model().SelectAll(); });
    connect(m_buttons[1051], &QPushButton::clicked, this, [this] { m_list->Model().SelectNone(); });
    connect(m_buttons[1053], &QPushButton::clicked, this, [this] { m_list->Model().InvertSelection(); });
    connect(m_buttons[1013], &QPushButton::clicked, this, &CJunkScanDlg::DeleteTicked);
    connect(m_buttons[1014], &QPushButton::clicked, this, &CJunkScanDlg::RecycleTicked);
    connect(m_list, &CTickList::PathChosen, this, [this](const std::string& path) { m_path->setText(FromGbk(path)); });
    connect(m_poll, &QTimer::timeout, this, &CJunkScanDlg::poll);

    // Until the first walk has ended, only a walk is possible.
    setIdle(true);
    for (int id : {1012, 1067, 1051, 1053, 1013, 1014, 1003})
        m_buttons[id]->setEnabled(false);
    m_page->Navigate(pageAddress + "_t");
}

CJunkScanDlg::~CJunkScanDlg()
{
    if (m_handoff)
        m_handoff->stop.store(true);
    joinWorker();
}

QPushButton* CJunkScanDlg::Button(int id) const { return m_buttons.at(id); }
QString CJunkScanDlg::StatusText() const { return m_status->text(); }
QString CJunkScanDlg::PathText() const { return m_path->text(); }

void CJunkScanDlg::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CJunkScanDlg::setIdle(bool idle)
{
    for (int id : {1011, 1067, 1051, 1053, 1013, 1014})
        m_buttons[id]->setEnabled(idle);
    m_buttons[1012]->setEnabled(!idle && m_scanning);
    m_buttons[1003]->setEnabled(!idle && m_deleting);
}

void CJunkScanDlg::StartScan()
{
    if (Busy())
        return;
    joinWorker();
    m_scanning = true;
    m_list->Model().Clear();
    setIdle(false);
    m_handoff = std::make_shared<ScanHandoff>();
    m_handoff->SetStatus(JunkScanStartText());
    m_worker = std::thread([handoff = m_handoff, rules = m_rules.AsScanRules(), root = m_root] {
        ScanCounts counts;
        ScanFolder(root, rules, *handoff, counts, handoff->stop);
        handoff->SetStatus(JunkScanEndText(counts.filesSeen, counts.filesListed, counts.bytes));
        handoff->Finish();
    });
    m_poll->start(50);
}

void CJunkScanDlg::poll()
{
    if (!m_handoff)
        return;
    ScanHandoff::Batch batch = m_handoff->Take();
    m_list->Model().AppendRows(std::move(batch.rows));
    if (!batch.statuses.empty())
        m_status->setText(FromGbk(batch.statuses.back()));
    if (!batch.finished)
        return;
    m_poll->stop();
    joinWorker();
    m_scanning = false;
    setIdle(true);
}

void CJunkScanDlg::StopWork()
{
    if (m_handoff)
        m_handoff->stop.store(true);
}

void CJunkScanDlg::DeleteTicked()
{
    if (Busy())
        return;
    joinWorker();
    CTickListModel& rows = m_list->Model();
    if (rows.CountTicked() == 0) {
        m_prompter.ShowMessage(chooseFirst());
        return;
    }
    m_deleting = true;
    setIdle(false);
    m_handoff = std::make_shared<ScanHandoff>();
    auto items = TickedRowsBottomUp(rows.Rows());
    const int rowsAtStart = rows.rowCount();
    m_worker = std::thread([this, handoff = m_handoff, items = std::move(items), rowsAtStart] {
        // Direct deletion's texts go to the status line.
        QueuedFileOpView view(
            this, [status = m_status](const QString& text) { status->setText(text); }, m_list->Model());
        const int processed = RunFileOperationLoop(
            FileOpMode::DeleteFiles, rowsAtStart, items,
            [](const std::string& path) { fs::RemoveFile(ToNativePath(path)); }, view, handoff->stop);
        QMetaObject::invokeMethod(
            this,
            [this, processed] {
                joinWorker();
                m_status->setText(FromGbk(FilesLeftText(m_list->Model().rowCount(), processed)));
                m_deleting = false;
                setIdle(true);
            },
            Qt::QueuedConnection);
    });
}

void CJunkScanDlg::RecycleTicked()
{
    if (Busy())
        return;
    CTickListModel& rows = m_list->Model();
    if (rows.CountTicked() == 0) {
        m_prompter.ShowMessage(chooseFirst());
        return;
    }
    const int processed = RunFileOperation(
        this, FileOpMode::RecycleJunk, rows, [this](const std::string& path) { m_platform.MoveToTrash(path); });
    m_status->setText(FromGbk(FilesLeftText(rows.rowCount(), processed)));
}

void CJunkScanDlg::closeEvent(QCloseEvent* event)
{
    if (Busy()) {
        m_prompter.ShowMessage(Gbk("请先停止当前工作再关闭窗口"));
        event->ignore();
        return;
    }
    event->accept();
}

void CJunkScanDlg::reject()
{
    // The close box: the same rule as closing.
    if (Busy()) {
        m_prompter.ShowMessage(Gbk("请先停止当前工作再关闭窗口"));
        return;
    }
    QDialog::reject();
}

void CJunkScanDlg::keyPressEvent(QKeyEvent* event)
{
    if (SwallowEnterAndEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace vantor
