#include "games/ui/play_window.h"

#include "common/file_io.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "games/game_centre.h"
#include "games/ui/game_host.h"
#include "gui/dialog_keys.h"
#include "gui/qt_text.h"
#include "gui/window_frame.h"
#include "net/ui/notice_popup.h"
#include "shell/main_config.h"
#include "shell/ui/skin_button.h"
#include "web/player_server.h"
#include "web/web_browser.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace vantor {

CGamePlayDlg::CGamePlayDlg(IGameHost& centre)
    : QWidget(nullptr, Qt::Window),
      m_centre(centre),
      m_topmost(new CSkinButton(QString::fromUtf8("窗口置顶"), this)),
      m_favourite(new CSkinButton(QString::fromUtf8("加入收藏"), this)),
      m_readme(new CSkinButton(QString::fromUtf8("操作说明"), this)),
      m_info(new CWebBrowser2(this)),
      m_game(new CWebBrowser2(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("游戏启动中,请等待...."));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    setAutoFillBackground(true);
    connect(m_topmost, &QAbstractButton::clicked, this, &CGamePlayDlg::ToggleTopmost);
    connect(m_favourite, &QAbstractButton::clicked, this, &CGamePlayDlg::AddToFavourites);
    connect(m_readme, &QAbstractButton::clicked, this, &CGamePlayDlg::ShowReadme);
    // The player's menu closes when anything else in the window is clicked
    // (the buttons leave the keyboard with the game, so its page never hears of it).
    for (CSkinButton* button : {m_topmost, m_favourite, m_readme})
        connect(button, &QAbstractButton::pressed, this, &CGamePlayDlg::closePlayerMenu);
    m_game->setAccessibleName(QString::fromUtf8("游戏"));
    m_info->setAccessibleName(QString::fromUtf8("游戏信息"));
    // Windows a game asks for (a "more games" link, target=_blank) open as
    // tabs of the main window, as everywhere else.
    for (CWebBrowser2* browser : {m_game, m_info})
        browser->Page()->SetNewWindowHandler([this]() -> QWebEnginePage* { return m_centre.OpenWindowAsTab(); });
}

CGamePlayDlg::~CGamePlayDlg() { savePlacement(); }

void CGamePlayDlg::OpenGame(const std::string& name, const std::string& pageUrl, GameResolution resolved)
{
    setWindowTitle(FromGbk(name));
    m_name = name;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->size() : QSize(1024, 768);
    m_data = std::move(resolved.game);
    m_dataPath = std::move(resolved.dataPath);
    const NativePath gameFile = std::move(resolved.gameFile);
    CheckPlacement(m_data, size.width(), size.height());
    m_pageUrl = pageUrl;
    // The window opens on top (see below), so it is never framed twice.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The saved rectangle is the window's outer frame; one whose title bar
    // would be off every screen (a smaller screen, a monitor that is gone)
    // is moved where it can be reached.
    PlaceWindowFrame(*this, {m_data.left, m_data.top, m_data.left + m_data.width, m_data.top + m_data.height});
    show();
    // The game's data file remembers the window; one that cannot be written
    // only forgets it (a game just downloaded: its page is read again next time).
    if (!WriteFileAtomic(m_dataPath, m_data.Serialize()) && resolved.what == GameResolved::Downloaded)
        std::fprintf(stderr, "vantorhub: a game's data file could not be written; its page is read again next time\n");

    if (ShowsAsWebPage(m_data.flashUrl)) {
        m_game->Navigate(m_data.flashUrl);
    } else if (m_centre.Player().Running()) {
        // The downloaded file plays in the player page, which loads exactly that file.
        const std::string fileName(gameFile.FileName());
        m_game->Navigate(m_centre.Player().PlayPageUrl(fileName));
    } else {
        m_game->Page()->setHtml(QString::fromUtf8(PlayerServer::PlayerNotStartedHtml()));
    }
    // Arrow keys and space go to the game from the start.
    m_game->setFocus(Qt::OtherFocusReason);
    layoutWindow();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    // The new window takes the keyboard (a window manager that leaves new
    // windows unfocused would keep it in the main window).
    activateWindow();
    m_isTopmost = true;
    m_topmost->setText(QString::fromUtf8("取消置顶"));
    if (const GameRecord* record = m_centre.Data().catalogue.FindGame(pageUrl)) {
        m_category = std::string(record->Category());
        if (!m_centre.Data().recentlyPlayed.MoveToEnd(pageUrl, std::string(record->Name()), m_category))
            std::fprintf(stderr, "vantorhub: the list of games played recently could not be saved\n");
    }
    QTimer::singleShot(100, this, &CGamePlayDlg::loadInfoStrip);
}

void CGamePlayDlg::loadInfoStrip()
{
    m_info->Navigate(
        InfoStripUrl(m_centre.Config().PlayPageTemplate(), m_name, m_category, m_data.flashUrl, m_pageUrl));
}

void CGamePlayDlg::closePlayerMenu()
{
    m_game->page()->runJavaScript(QStringLiteral("if (typeof closeMenu === 'function') closeMenu();"));
}

void CGamePlayDlg::layoutWindow()
{
    const int w = width();
    const int h = height();
    m_topmost->setGeometry(2, 2, 80, 22);
    m_favourite->setGeometry(84, 2, 80, 22);
    m_readme->setGeometry(166, 2, 80, 22);
    m_info->setGeometry(248, 2, std::max(w - 1 - 248, 0), 22);
    m_game->setGeometry(0, 26, w, std::max(h - 26, 0));
}

void CGamePlayDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutWindow();
}

void CGamePlayDlg::ToggleTopmost()
{
    const bool wasTopmost = m_isTopmost;
    m_isTopmost = !wasTopmost;
    const QRect geometry = this->geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, !wasTopmost);
    setGeometry(geometry);
    show();
    if (wasTopmost)
        lower(); // to the bottom, then back among the normal windows
    raise();
    m_topmost->setText(QString::fromUtf8(wasTopmost ? "窗口置顶" : "取消置顶"));
}

void CGamePlayDlg::AddToFavourites() { m_centre.AddCatalogueGameToFavourites(this, m_pageUrl); }

void CGamePlayDlg::ShowReadme()
{
    CGameReadmeDlg dialog(m_data.readme, m_centre.Config().ReadmeReplacements(), this);
    dialog.exec();
}

void CGamePlayDlg::keyPressEvent(QKeyEvent* event)
{
    // Never closes the window; the game page gets its own keys.
    if (SwallowEnterAndEscape(event))
        return;
    QWidget::keyPressEvent(event);
}

void CGamePlayDlg::savePlacement()
{
    if (m_saved || m_pageUrl.empty())
        return;
    m_saved = true;
    // The window's outer frame, as it is placed again at the next opening.
    const ScreenRect frame = WindowFrame(*this);
    m_data.left = frame.left;
    m_data.top = frame.top;
    m_data.width = frame.Width();
    m_data.height = frame.Height();
    (void)WriteFileAtomic(m_dataPath, m_data.Serialize()); // as above
}

void CGamePlayDlg::closeEvent(QCloseEvent* event)
{
    savePlacement();
    // What the game kept is written before its page goes.
    if (!m_gameEnded) {
        m_gameEnded = true;
        EndPlayer(*m_game->page());
    }
    event->accept();
}

CGameReadmeDlg::CGameReadmeDlg(const std::string& readme, const std::vector<std::string>& replacements, QWidget* parent)
    : QDialog(parent), m_text(new QLabel(this))
{
    setWindowTitle(QString::fromUtf8("游戏操作说明"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    std::string text = NormalizeReadme(readme, replacements);
    text = ReplaceAll(std::move(text), "\r\n", "\n");
    m_text->setText(FromGbk(text));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* close = new CSkinButton(QString::fromUtf8("关闭"), this);
    close->setFixedSize(80, 22);
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    resize(357, 245);
    // Raised again and again, so it stays above its topmost play window.
    auto* keepOnTop = new QTimer(this);
    connect(keepOnTop, &QTimer::timeout, this, [this] { raise(); });
    keepOnTop->start(100);
}

QString CGameReadmeDlg::Text() const { return m_text->text(); }

void CGameReadmeDlg::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vantor
