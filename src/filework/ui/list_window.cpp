#include "filework/ui/list_window.h"

#include "core/charsets.h"
#include "filework/ui/file_op_dialog.h"
#include "filework/ui/tick_list.h"
#include "gui/dialog_keys.h"
#include "gui/qt_text.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

CFileListWindow::CFileListWindow(IPrompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_prompter(prompter),
      m_list(new CTickList(this)),
      m_path(new QLineEdit(this)),
      m_status(new QLineEdit(this))
{
    m_path->setReadOnly(true);
    m_path->setObjectName(QStringLiteral("1010"));
    m_status->setReadOnly(true);
    m_status->setObjectName(QStringLiteral("1016"));
    m_path->setAccessibleName(QString::fromUtf8("文件路径"));
    m_status->setAccessibleName(QString::fromUtf8("状态"));
    const std::pair<int, const char*> shared[]
        = {{1011, "开始扫描"}, {1012, "停止扫描"}, {1067, "全部选中"}, {1051, "全部取消"}, {1053, "反向选择"}};
    for (const auto& [id, text] : shared)
        addButton(id, text);
    connect(m_buttons[1011], &QPushButton::clicked, this, &CFileListWindow::StartScan);
    connect(m_buttons[1012], &QPushButton::clicked, this, &CFileListWindow::StopWork);
    connect(m_buttons[1067], &QPushButton::clicked, this, [this] { m_list->Model().SelectAll(); });
    connect(m_buttons[1051], &QPushButton::clicked, this, [this] { m_list->Model().SelectNone(); });
    connect(m_buttons[1053], &QPushButton::clicked, this, [this] { m_list->Model().InvertSelection(); });
    connect(m_list, &CTickList::PathChosen, m_path, &QLineEdit::setText);
}

// A walk still running is cancelled and waited for as its job goes.
CFileListWindow::~CFileListWindow() = default;

QPushButton* CFileListWindow::addButton(int id, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QString::number(id));
    m_buttons[id] = b;
    return b;
}

void CFileListWindow::fitButtonRow(const std::vector<int>& ids)
{
    // at() throws for an id that was never added, where operator[] would add a null button.
    for (int id : ids)
        m_buttons.at(id)->setFixedHeight(22);
}

QPushButton* CFileListWindow::Button(int id) const { return m_buttons.at(id); }
QString CFileListWindow::StatusText() const { return m_status->text(); }
QString CFileListWindow::PathText() const { return m_path->text(); }
void CFileListWindow::setStatus(const QString& text) { m_status->setText(text); }

void CFileListWindow::addWalkSteps(QVBoxLayout* layout, const char* step1, const char* step2)
{
    const std::pair<const char*, std::vector<int>> rows[] = {{step1, {1011, 1012}}, {step2, {1067, 1051, 1053}}};
    for (const auto& [text, ids] : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(text), this));
        for (int id : ids)
            row->addWidget(m_buttons[id]);
        row->addStretch(1);
        layout->addLayout(row);
    }
    // The stretch of 1 gives the list the height the other rows leave over.
    layout->addWidget(m_list, 1);
    layout->addWidget(m_path);
}

void CFileListWindow::startIdle()
{
    // This calls the virtual idleChanged, which would not reach a derived override from the base
    // constructor; hence a separate step for derived constructors. The loops below then switch off
    // what setIdle has just enabled, leaving 1011.
    setIdle(true);
    for (int id : {1012, 1067, 1051, 1053})
        m_buttons[id]->setEnabled(false);
    for (int id : m_actions)
        m_buttons[id]->setEnabled(false);
}

void CFileListWindow::setIdle(bool idle)
{
    for (int id : {1011, 1067, 1051, 1053})
        m_buttons[id]->setEnabled(idle);
    for (int id : m_actions)
        m_buttons[id]->setEnabled(idle);
    // The stop button works only during a walk, not during a file operation, so m_scanning must be
    // up to date before setIdle is called.
    m_buttons[1012]->setEnabled(!idle && m_scanning);
    idleChanged(idle);
}

void CFileListWindow::setWorking(bool working)
{
    m_working = working;
    setIdle(!working);
}

FileOpCounts CFileListWindow::runFileOperation(FileOpMode mode, const FileOpWork& work)
{
    // Set before the call because events keep being handled inside it: a click or a close request
    // must already find the window busy.
    setWorking(true);
    const FileOpCounts counts = RunFileOperation(this, mode, m_list->Model(), work);
    setWorking(false);
    return counts;
}

void CFileListWindow::StartScan()
{
    // The method is public, so a disabled button alone would not keep a second walk out.
    if (Busy())
        return;
    // Called while the window still counts as idle and the old rows are still in the list.
    Walk walk = prepareWalk();
    m_scanning = true;
    // Cleared before the job starts, so the new walk's rows do not mix with the old.
    m_list->Model().Clear();
    setIdle(false);
    m_status->setText(FromGbk(walk.startText));
    // Kept in the window because `walk` is gone when the end arrives; the roots and rules move
    // into the job's function instead.
    m_endText = std::move(walk.endText);
    // Replaces the job of the previous walk, which has ended, as Busy() was false. The finished
    // job stays here until then, so a non-null m_scan does not mean that a walk is running.
    m_scan = std::make_unique<QueuedJob<ScanNews, ScanCounts>>(
        [roots = std::move(walk.roots), rules = std::move(walk.rules)](JobContext<ScanNews>& job) {
            ScanNewsSink sink(job);
            return WalkRoots(roots, rules, sink, job);
        },
        this);
    connect(&m_scan->Relay(), &CJobRelay::Progressed, this, &CFileListWindow::takeScanNews);
    connect(&m_scan->Relay(), &CJobRelay::Ended, this, &CFileListWindow::scanEnded);
    m_scan->Start("vantor-walk");
}

void CFileListWindow::takeScanNews()
{
    ScanNews news = m_scan->TakeNews();
    m_list->Model().AppendRows(std::move(news.rows));
    // News may hold rows alone; the status line then keeps its text.
    if (news.status)
        m_status->setText(FromGbk(*news.status));
}

void CFileListWindow::scanEnded()
{
    const ScanCounts counts = m_scan->TakeOutcome().result;
    m_status->setText(FromGbk(m_endText(counts)));
    // Cleared before setIdle, so that an idleChanged override asking Busy() gets false.
    m_scanning = false;
    setIdle(true);
}

void CFileListWindow::StopWork()
{
    // Both calls are made without asking which work is running; m_scan is null until the first
    // walk.
    if (m_scan)
        m_scan->Cancel();
    stopOwnWork();
}

bool CFileListWindow::anyTicked(const std::string& message)
{
    if (m_list->Model().CountTicked() > 0)
        return true;
    m_prompter.ShowMessage(message);
    return false;
}

void CFileListWindow::closeEvent(QCloseEvent* event)
{
    if (Busy()) {
        m_prompter.ShowMessage(Gbk("请先停止当前工作再关闭窗口"));
        event->ignore();
        return;
    }
    // Accepted here without QDialog's own handler, which would go through reject() and check
    // Busy() again.
    event->accept();
}

void CFileListWindow::reject()
{
    // The close box: the same rule as closing.
    if (Busy()) {
        m_prompter.ShowMessage(Gbk("请先停止当前工作再关闭窗口"));
        return;
    }
    QDialog::reject();
}

void CFileListWindow::keyPressEvent(QKeyEvent* event)
{
    if (SwallowEnterAndEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace vantor
