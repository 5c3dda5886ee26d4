#include "launcher/ui/splash_dialog.h"

#include "core/job_prompter.h"
#include "gui/elided_label.h"
#include "gui/progress_bar.h"
#include "gui/qt_text.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vantor {

namespace {

const QColor kBackground(178, 246, 250);
const QColor kText(18, 22, 26);

} // namespace

CSplashDialog::CSplashDialog(Work work, IPrompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint),
      m_work(std::move(work)),
      m_prompter(prompter),
      m_picture(new QLabel(this)),
      m_status(new CElidedLabel({}, this)),
      m_bar(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Vantor v1.01"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app_icon.png")));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::Base, kBackground);
    pal.setColor(QPalette::WindowText, kText);
    pal.setColor(QPalette::Text, kText);
    setPalette(pal);
    setAutoFillBackground(true);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/images/splash.png")));
    m_picture->move(0, 0);
    m_picture->adjustSize();
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    resize(kSize);
    placeControls();
}

CSplashDialog::~CSplashDialog() = default;

QString CSplashDialog::StatusText() const { return m_status->text(); }

void CSplashDialog::placeControls()
{
    const int w = width();
    const int h = height();
    // Both controls are placed from the bottom edge: at height 300 the status line covers 257 to
    // 271 and the bar 276 to 288, which leaves 12 pixels below it.
    m_status->setGeometry(12, h - 43, w - 24, 14);
    m_bar->setGeometry(12, h - 24, w - 24, 12);
}

void CSplashDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_job || m_workerDone)
        return;
    // The worker reports as news and asks through the window's prompter on the
    // window's thread, waiting for the answer.
    m_job = std::make_unique<QueuedJob<DownloadNews, NoResult>>(
        [work = m_work, &prompter = m_prompter, stop = &m_stop](JobContext<DownloadNews>& job) {
            UpdateNewsView view(job, stop);
            OwnerPrompter ask(job, prompter);
            work(view, ask);
            return NoResult {};
        },
        this);
    connect(&m_job->Relay(), &CJobRelay::Progressed, this, &CSplashDialog::takeNews);
    connect(&m_job->Relay(), &CJobRelay::Ended, this, &CSplashDialog::finish);
    m_job->Start("vantor-update");
}

void CSplashDialog::takeNews()
{
    const DownloadNews news = m_job->TakeNews();
    ShowDownloadNews(*m_bar, m_total, news);
    // News without a label leaves the previous status text standing.
    if (news.label)
        m_status->setText(FromGbk(*news.label));
}

void CSplashDialog::finish()
{
    // From here on closeEvent lets a close request through.
    m_workerDone = true;
    (void)m_job->TakeOutcome();
    // Ends the exec() in which the launcher's main function waits, and with it the process.
    accept();
}

void CSplashDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The controls have no layout, so they must be placed again for each new size.
    placeControls();
}

void CSplashDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would treat Escape as a rejection and end exec() while the worker is still running.
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // the update cannot be dismissed
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSplashDialog::closeEvent(QCloseEvent* event)
{
    // The close box stops the update: nothing more is fetched, what came is
    // put in place and the main program starts; the worker then ends the
    // window, which stays until it does.
    if (!m_workerDone) {
        event->ignore();
        if (m_job && !m_stop.exchange(true))
            m_status->setText(QString::fromUtf8("正在停止更新,请稍候...."));
    } else {
        QDialog::closeEvent(event);
    }
}

void CSplashDialog::contextMenuEvent(QContextMenuEvent* event)
{
    // Where the window manager owns the system menu, the About item lives here.
    QMenu menu(this);
    menu.addAction(QString::fromUtf8("关于 Vantor(&A)..."), this, &CSplashDialog::ShowAbout);
    menu.exec(event->globalPos());
}

void CSplashDialog::ShowAbout()
{
    // The dialog lives on the stack; the labels, buttons and layouts made with new belong to it
    // and are deleted with it when the function returns.
    QDialog about(this);
    about.setWindowTitle(QString::fromUtf8("关于 Vantor"));
    auto* icon = new QLabel(&about);
    icon->setPixmap(
        QPixmap(QStringLiteral(":/images/app_icon.png")).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* text = new QLabel(QString::fromUtf8("Vantor 小游戏盒 1.05 版"), &about);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    // The stretch factor gives spare width to the text, so the icon keeps its size.
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(&about);
    layout->addLayout(row);
    layout->addWidget(buttons);
    about.exec();
}

} // namespace vantor
