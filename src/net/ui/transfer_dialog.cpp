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

CTransferDialog::CTransferDialog(TransferRequest request, QWidget* parent)
    : QDialog(parent),
      m_request(std::move(request)),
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
    // A transfer still running is stopped and left to end on its own.
    if (m_job)
        m_job->Release(true);
}

void CTransferDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_job)
        return;
    if (!m_request.caption.empty())
        setWindowTitle(FromGbk(m_request.caption));
    m_outcome.mode = m_request.mode;
    // The worker never touches the window: its progress comes as news.
    m_job = std::make_unique<QueuedJob<DownloadNews, TransferOutcome>>(TransferWork(m_request), this);
    connect(&m_job->Relay(), &CJobRelay::Progressed, this, &CTransferDialog::takeNews);
    connect(&m_job->Relay(), &CJobRelay::Ended, this, &CTransferDialog::ended);
    m_job->Start(kTransferThreadName);
    m_busyTimer->start(kBusyIntervalMs);
}

void CTransferDialog::animate()
{
    BusyLineStep(m_animation, m_dots);
    m_busyLine->setText(busyText() + QString::fromLatin1(m_dots.c_str()));
}

void CTransferDialog::takeNews()
{
    const DownloadNews news = m_job->TakeNews();
    ShowDownloadNews(*m_bar, m_total, news);
    if (news.label && !news.label->empty())
        m_counter->setText(FromGbk(*news.label));
}

void CTransferDialog::ended()
{
    m_busyTimer->stop();
    m_outcome = m_job->TakeOutcome().result;
    accept();
}

void CTransferDialog::Stop()
{
    if (m_job)
        m_job->Release(true);
    m_busyTimer->stop();
    m_stopButton->setEnabled(false);
    m_stopButton->setText(QString::fromUtf8("正在停止"));
    m_outcome.stopped = true;
    QDialog::reject();
}

void CTransferDialog::reject()
{
    // Escape and the window's close box stop the transfer like the button.
    Stop();
}

TransferOutcome DialogTransferRunner::Run(const TransferRequest& request)
{
    CTransferDialog dialog(request, m_parent);
    dialog.exec();
    return dialog.Outcome();
}

} // namespace vantor
