#include "launcher/ui/splash_dialog.h"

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
#include <QMetaObject>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vantor {

namespace {

const QColor kBackground(178, 246, 250);
const QColor kText(18, 22, 26);

} // namespace

// Carries the worker's updates to the window's thread. Status and progress are
// queued; a message waits for the user, as the worker must not go on meanwhile.
class CSplashDialog::View final : public IUpdateView, public IPrompter {
public:
    explicit View(CSplashDialog& dialog) : m_dialog(dialog) {}

    bool BarAlive() const override { return true; }
    bool LabelAlive() const override { return true; }
    void SetBarRange(std::int64_t total) override
    {
        m_total = total;
        post([this, total] { ShowProgress(*m_dialog.m_bar, total, 0); });
    }
    void SetBarPosition(std::int64_t done) override
    {
        post([this, total = m_total.load(), done] { ShowProgress(*m_dialog.m_bar, total, done); });
    }
    void SetLabel(const std::string& gbkText) override { SetStatus(gbkText); }
    void SetStatus(const std::string& gbkText) override
    {
        post([this, text = FromGbk(gbkText)] { m_dialog.m_status->setText(text); });
    }
    void ShowMessage(const std::string& text) override
    {
        QMetaObject::invokeMethod(
            &m_dialog, [this, text] { m_dialog.m_prompter.ShowMessage(text); }, Qt::BlockingQueuedConnection);
    }
    bool Ask(const std::string& text) override
    {
        bool yes = false;
        QMetaObject::invokeMethod(
            &m_dialog, [this, text, &yes] { yes = m_dialog.m_prompter.Ask(text); }, Qt::BlockingQueuedConnection);
        return yes;
    }

private:
    template <typename F> void post(F&& f)
    {
        QMetaObject::invokeMethod(&m_dialog, std::forward<F>(f), Qt::QueuedConnection);
    }

    CSplashDialog& m_dialog;
    std::atomic<std::int64_t> m_total {1};
};

CSplashDialog::CSplashDialog(Work work, IPrompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint),
      m_work(std::move(work)),
      m_prompter(prompter),
      m_picture(new QLabel(this)),
      m_status(new QLabel(this)),
      m_bar(new QProgressBar(this)),
      m_view(std::make_unique<View>(*this))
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

CSplashDialog::~CSplashDialog()
{
    if (m_worker.joinable())
        m_worker.join();
}

QString CSplashDialog::StatusText() const { return m_status->text(); }

void CSplashDialog::placeControls()
{
    const int w = width();
    const int h = height();
    m_status->setGeometry(12, h - 43, w - 24, 14);
    m_bar->setGeometry(12, h - 24, w - 24, 12);
}

void CSplashDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_worker.joinable() || m_workerDone)
        return;
    m_worker = std::thread([this] {
        m_work(*m_view, *m_view);
        QMetaObject::invokeMethod(this, &CSplashDialog::finish, Qt::QueuedConnection);
    });
}

void CSplashDialog::finish()
{
    m_workerDone = true;
    if (m_worker.joinable())
        m_worker.join();
    accept();
}

void CSplashDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void CSplashDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // the update cannot be dismissed
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSplashDialog::closeEvent(QCloseEvent* event)
{
    // The worker ends the window; until then it stays.
    if (!m_workerDone)
        event->ignore();
    else
        QDialog::closeEvent(event);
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
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(&about);
    layout->addLayout(row);
    layout->addWidget(buttons);
    about.exec();
}

} // namespace vantor
