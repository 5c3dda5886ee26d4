#include "filework/ui/file_op_dialog.h"

#include "filework/ui/tick_list.h"
#include "gui/dialog_keys.h"
#include "gui/qt_text.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

QueuedFileOpView::QueuedFileOpView(QObject* context, std::function<void(const QString&)> showText, CTickListModel& rows)
    : m_context(context), m_showText(std::move(showText)), m_rows(rows)
{
}

void QueuedFileOpView::SetProgress(const std::string& text)
{
    QMetaObject::invokeMethod(
        m_context, [show = m_showText, t = FromGbk(text)] { show(t); }, Qt::QueuedConnection);
}

void QueuedFileOpView::RowDone(std::uint64_t id)
{
    QMetaObject::invokeMethod(
        m_context, [&rows = m_rows, id] { rows.RemoveRowById(id); }, Qt::QueuedConnection);
}

CFileOpDlg::CFileOpDlg(FileOpMode mode, CTickListModel& rows, Work work, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_mode(mode),
      m_rows(rows),
      m_work(std::move(work)),
      m_progress(new QLabel(this)),
      m_stopButton(new QPushButton(FromGbk(FileOpStopText(mode)), this))
{
    setFixedSize(420, 90);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_progress);
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    connect(m_stopButton, &QPushButton::clicked, this, &CFileOpDlg::Stop);
}

CFileOpDlg::~CFileOpDlg()
{
    m_stop.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

QString CFileOpDlg::ProgressText() const { return m_progress->text(); }

void CFileOpDlg::Stop()
{
    m_progress->setText(FromGbk(FileOpStoppingText()));
    m_stop.store(true);
}

void CFileOpDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_worker.joinable())
        return;
    // The rows are taken bottom up with the list's marks, which the worker
    // reads as it reaches each row.
    m_worker = std::thread([this, run = BottomUp(m_rows.Rows())] {
        QueuedFileOpView view(
            this, [label = m_progress](const QString& text) { label->setText(text); }, m_rows);
        const FileOpCounts counts = RunFileOperationLoop(m_mode, run, m_work, view, m_stop);
        QMetaObject::invokeMethod(
            this, [this, counts] { finish(counts); }, Qt::QueuedConnection);
    });
}

void CFileOpDlg::finish(const FileOpCounts& counts)
{
    if (m_worker.joinable())
        m_worker.join();
    m_counts = counts;
    accept();
}

void CFileOpDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(0, 128, 0));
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
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    return dialog.Counts();
}

} // namespace vantor
