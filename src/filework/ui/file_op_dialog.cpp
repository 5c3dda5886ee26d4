#include "filework/ui/file_op_dialog.h"

#include "filework/ui/tick_list.h"
#include "gui/dialog_keys.h"
#include "gui/elided_label.h"
#include "gui/qt_text.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

namespace {

const char* titleOf(FileOpMode mode)
{
    switch (mode) {
    case FileOpMode::RecycleJunk:
    case FileOpMode::RecycleFiles: return "正在放入回收站";
    case FileOpMode::DeleteFiles: return "正在删除文件";
    case FileOpMode::CopyFiles: return "正在复制文件";
    case FileOpMode::ReplaceInFiles: return "正在替换文件内容";
    }
    return "正在处理文件";
}

} // namespace

CFileOpDlg::CFileOpDlg(FileOpMode mode, CTickListModel& rows, Work work, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_mode(mode),
      m_rows(rows),
      m_work(std::move(work)),
      m_progress(new CElidedLabel({}, this, Qt::ElideMiddle)),
      m_stopButton(new QPushButton(FromGbk(FileOpStopText(mode)), this))
{
    setFixedSize(420, 90);
    // It shows no caption, but the desktop's window list and screen reader
    // name it by its title.
    setWindowTitle(QString::fromUtf8(titleOf(mode)));
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_progress);
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    connect(m_stopButton, &QPushButton::clicked, this, &CFileOpDlg::Stop);
}

CFileOpDlg::~CFileOpDlg() = default;

QString CFileOpDlg::ProgressText() const { return m_progress->text(); }

// Only asks the worker to end; the window stays until the job reports its end. Before the first
// show there is no job and just the text changes.
void CFileOpDlg::Stop()
{
    m_progress->setText(FromGbk(FileOpStoppingText()));
    if (m_job)
        m_job->Cancel();
}

void CFileOpDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window hidden and shown again must not start a second job.
    if (m_job)
        return;
    // The rows are taken bottom up with the list's marks, which the worker
    // reads as it reaches each row.
    m_job = std::make_unique<QueuedJob<FileOpNews, FileOpCounts>>(
        FileOpJobWork(m_mode, BottomUp(m_rows.Rows()), m_work), this);
    // Connected before the start so that no early news or end is missed.
    connect(&m_job->Relay(), &CJobRelay::Progressed, this, &CFileOpDlg::takeNews);
    connect(&m_job->Relay(), &CJobRelay::Ended, this, &CFileOpDlg::finish);
    m_job->Start("vantor-fileop");
}

void CFileOpDlg::takeNews()
{
    const FileOpNews news = m_job->TakeNews();
    // Rows still leave after a cancel, but progress texts are then held back so that the stopping
    // text stays.
    m_rows.RemoveRowsById(news.Leaving());
    if (!news.progress.empty() && !m_job->Cancelled())
        m_progress->setText(FromGbk(news.progress));
}

void CFileOpDlg::finish()
{
    // Stored before accept(), whose finished signal ends the loop after which the counts are read.
    m_counts = m_job->TakeOutcome().result;
    accept();
}

void CFileOpDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(0, 128, 0));
    // A one pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // -4 leaves the same 3 pixel margin as on the left. The second rectangle lies one pixel
    // further in, making a two pixel frame.
    p.drawRect(rect().adjusted(3, 3, -4, -4));
    p.drawRect(rect().adjusted(4, 4, -5, -5));
}

void CFileOpDlg::keyPressEvent(QKeyEvent* event)
{
    if (SwallowEnterAndEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

FileOpCounts RunFileOperation(QWidget* owner, FileOpMode mode, CTickListModel& rows, const CFileOpDlg::Work& work)
{
    // Not modal: the list stays clickable, so a row can still be unticked
    // before the worker reaches it. The owner keeps its other controls
    // disabled meanwhile.
    CFileOpDlg dialog(mode, rows, work, owner);
    // show() returns at once; this loop keeps the dialog and the references it holds alive until
    // it has finished.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    return dialog.Counts();
}

} // namespace vantor
