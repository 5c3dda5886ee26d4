/*
 * Runs a transfer job behind a modal window and keeps its outcome for the caller. Showing the
 * window starts the job, whose relay signals then drive the title, bar and label. The run finishes
 * through either ended or Stop: whichever comes first sets m_over, and the other then does
 * nothing.
 */
#include "net/ui/transfer_dialog.h"

#include "core/charsets.h"
#include "gui/elided_label.h"
#include "gui/progress_bar.h"
#include "gui/qt_text.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantor {

namespace {

const QString& busyText()
{
    static const QString text = QString::fromUtf8("数据传送中");
    return text;
}

} // namespace

CTransferDialog::CTransferDialog(TransferRequest request, QWidget* parent) : CTransferDialog(request.caption, parent)
{
    // Read before the request is moved into the job, so the outcome has the right mode even if the
    // job brings none.
    m_outcome.mode = request.mode;
    watch(std::make_unique<WatchedJob<TransferOutcome>>(
        TransferWork(std::move(request)),
        [this](std::optional<TransferOutcome> outcome) {
            // No outcome means the job was given up, which the caller sees as a stop.
            if (outcome)
                m_outcome = std::move(*outcome);
            else
                m_outcome.stopped = true;
        },
        this));
}

// Builds the window without a job. watch must follow before the dialog is shown, stopped or
// destroyed, because those paths use m_job unchecked.
CTransferDialog::CTransferDialog(std::string caption, QWidget* parent)
    : QDialog(parent),
      m_caption(std::move(caption)),
      m_busyLine(new QLabel(busyText(), this)),
      m_bar(new QProgressBar(this)),
      m_counter(new CElidedLabel(busyText(), this)),
      m_stopButton(new QPushButton(QString::fromUtf8("停止传送数据"), this)),
      m_busyTimer(new QTimer(this))
{
    setWindowTitle(QString::fromUtf8("数据处理中...."));
    setModal(true);
    setFixedSize(320, 130);
    m_counter->setAlignment(Qt::AlignCenter);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_busyLine);
    layout->addWidget(m_bar);
    layout->addWidget(m_counter);
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    connect(m_stopButton, &QPushButton::clicked, this, &CTransferDialog::Stop);
    connect(m_busyTimer, &QTimer::timeout, this, &CTransferDialog::animate);
}

CTransferDialog::~CTransferDialog()
{
    // A job still running is stopped and left to end on its own.
    if (!m_over)
        m_job->Release();
}

void CTransferDialog::watch(std::unique_ptr<Watched> job)
{
    m_job = std::move(job);
    // The job never touches the window: its progress comes as news.
    connect(&m_job->Relay(), &CJobRelay::Progressed, this, &CTransferDialog::takeNews);
    connect(&m_job->Relay(), &CJobRelay::Ended, this, &CTransferDialog::ended);
}

void CTransferDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but its job must start only once.
    if (m_started)
        return;
    m_started = true;
    if (!m_caption.empty())
        setWindowTitle(FromGbk(m_caption));
    m_job->Start();
    m_busyTimer->start(kBusyIntervalMs);
}

void CTransferDialog::animate()
{
    // The dots grow from one to six; the next step finds the counter at 6 and starts again with
    // one.
    BusyLineStep(m_animation, m_dots);
    m_busyLine->setText(busyText() + QString::fromLatin1(m_dots.c_str()));
}

void CTransferDialog::takeNews()
{
    // News still on its way when the run is over must not change the window.
    if (m_over)
        return;
    const DownloadNews news = m_job->TakeNews();
    if (news.caption && !news.caption->empty())
        setWindowTitle(FromGbk(*news.caption));
    ShowDownloadNews(*m_bar, m_total, news);
    if (news.label && !news.label->empty())
        m_counter->setText(FromGbk(*news.label));
}

void CTransferDialog::ended()
{
    if (m_over)
        return;
    m_over = true;
    m_busyTimer->stop();
    // exec() cannot return before this slot does, so Finish is still called ahead of the code that
    // reads the outcome.
    accept();
    // The window is closed before its owner hears of the result.
    m_job->Finish();
}

void CTransferDialog::Stop()
{
    if (m_over)
        return;
    // Set first, so a late end of the job is ignored and the destructor does not release the job
    // as well.
    m_over = true;
    m_busyTimer->stop();
    m_stopButton->setEnabled(false);
    m_stopButton->setText(QString::fromUtf8("正在停止"));
    // The base version is named on purpose: the override would call Stop again, which returns at
    // once, and the window would stay open.
    QDialog::reject();
    m_job->Stopped();
}

void CTransferDialog::reject()
{
    // Escape and the window's close box stop the transfer like the button.
    Stop();
}

TransferOutcome DialogTransferRunner::Run(const TransferRequest& request)
{
    CTransferDialog dialog(request, m_parent);
    // Blocks the caller in a nested event loop until the transfer ends or is stopped.
    dialog.exec();
    return dialog.Outcome();
}

} // namespace vantor
