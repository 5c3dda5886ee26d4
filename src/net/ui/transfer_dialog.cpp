#include "net/ui/transfer_dialog.h"

#include "core/charsets.h"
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
      m_counter(new QLabel(busyText(), this)),
      m_stopButton(new QPushButton(QString::fromUtf8("停止传送数据"), this)),
      m_busyTimer(new QTimer(this)),
      m_pollTimer(new QTimer(this))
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
    // The worker never touches the window: the window looks at the shared state.
    connect(m_pollTimer, &QTimer::timeout, this, &CTransferDialog::pollWorker);
}

CTransferDialog::~CTransferDialog()
{
    if (m_state)
        m_state->windowOpen.store(false);
}

void CTransferDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_state)
        return;
    if (!m_request.caption.empty())
        setWindowTitle(FromGbk(m_request.caption));
    m_outcome.mode = m_request.mode;
    m_state = std::make_shared<TransferState>(m_request);
    StartTransferWorker(m_state);
    m_busyTimer->start(kBusyIntervalMs);
    m_pollTimer->start(30);
}

void CTransferDialog::animate()
{
    BusyLineStep(m_animation, m_dots);
    m_busyLine->setText(busyText() + QString::fromLatin1(m_dots.c_str()));
}

void CTransferDialog::pollWorker()
{
    if (!m_state)
        return;
    const TransferState::Progress p = m_state->TakeProgress();
    if (p.started)
        ShowProgress(*m_bar, p.total, p.done);
    if (!p.label.empty())
        m_counter->setText(FromGbk(p.label));
    if (!m_state->finished.load())
        return;
    m_pollTimer->stop();
    m_busyTimer->stop();
    m_outcome.mode = m_state->mode.load();
    m_outcome.downloadResult = m_state->downloadResult;
    m_outcome.installed = m_state->installed;
    if (m_outcome.mode == TransferMode::Text || m_outcome.mode == TransferMode::TextAlt) {
        m_outcome.text = m_state->text;
        m_outcome.unreadable = m_state->unreadable;
    }
    m_state->windowOpen.store(false);
    accept();
}

void CTransferDialog::Stop()
{
    if (m_state)
        m_state->Stop();
    m_pollTimer->stop();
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
