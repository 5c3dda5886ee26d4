// The game centre's windows with the real browser engine and Flash player.
#include "common/file_io.h"
#include "common/md5.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "core/theme.h"
#include "games/resolver.h"
#include "games/ui/game_centre.h"
#include "games/ui/game_list_view.h"
#include "games/ui/panels.h"
#include "games/ui/play_window.h"
#include "gui/theme_fonts.h"
#include "net/ui/notice_popup.h"
#include "net/ui/transfer_dialog.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/skin_button.h"
#include "shell/ui/tab_strip.h"
#include "shell/ui/web_page.h"
#include "support/fakes.h"
#include "support/page_script.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/zip_maker.h"
#include "swf/swf_writer.h"
#include "web/game_saves.h"
#include "web/web_browser.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <filesystem>

#include <sys/inotify.h>
#include <unistd.h>

using namespace vantor;

namespace {

// Returns the first visible play window, or null. Closed windows are passed over even if they have
// not been deleted yet, so a test with one game open at a time gets the current one.
CGamePlayDlg* playWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* play = qobject_cast<CGamePlayDlg*>(w); play != nullptr && play->isVisible())
            return play;
    return nullptr;
}

// Collects the text of each notice that still exists, shown or not, so a test can look for one
// without depending on how long it stays on screen.
QStringList noticeTexts()
{
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* n = qobject_cast<CNoticePopup*>(w))
            texts << n->Text();
    return texts;
}

// The writes of one file in a folder, as the folder sees them: each write of
// the program puts a new file in its place (renamed over the old one). The
// renames away from the temporary names are watched too, so that no two
// renames into place follow each other in the queue (the system merges
// equal events that do).
class WritesOf {
public:
    WritesOf(const std::string& folder, std::string name)
        : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(std::move(name))
    {
        m_watching = m_watch >= 0 && ::inotify_add_watch(m_watch, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO) >= 0;
    }
    ~WritesOf()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }
    WritesOf(const WritesOf&) = delete;
    WritesOf& operator=(const WritesOf&) = delete;

    bool Watching() const { return m_watching; }
    // The writes so far (the events of those done are queued already).
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_watch, buffer, sizeof buffer);
            if (got <= 0)
                return m_count;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && m_name == event->name)
                    ++m_count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_watch;
    std::string m_name;
    bool m_watching = false;
    int m_count = 0;
};

const char* const kLoadError
    = "\xbc\xd3\xd4\xd8\xb3\xf6\xb4\xed,\xc7\xeb\xc9\xd4\xba\xf2\xd4\xd9\xca\xd4"; // 加载出错,请稍候再试

} // namespace

class GameWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstPlayOpensCentredAndIsRemembered();
    void savedPlacementIsReusedOrReplaced();
    void thePlayerRendersTheGameAndHasTheKeys();
    void aWebPageGameIsNavigatedAsAPage();
    void favouritesButtonAndTopmostToggle();
    void homeItemsOpenTheirPages();
    void homePanelFitsItsTexts();
    void searchPanelShowsTheNormalisedSearch();
    void allGamesListShowsTheCatalogueAsATable();
    void myGamesPanelRemovesFromItsList();
    void closingTheMainWindowClosesThePlayWindows();
    void savesOutliveTheWindowThatClosesTheGame();
    void readmeClosesWithEnterAndEscape();
    void windowsAGameAsksForOpenAsTabs();
    void placementStaysTheSameOverOpenAndClose();
    void placementOffASmallerScreenIsBroughtBack();
    void firstPlayWritesTheDataFileOnce();
    void aStoppedResolutionIsToldAndOpensNothing();
    void aProgramGameIsDownloadedThenStarted();

private:
    void prepareGame(const std::string& pageUrl, const std::string& flashUrl, const std::string& extraKeys = {},
        const std::string& swf = {});

    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<test::RecordingPlatform> m_platform;
    // Records the messages that would otherwise be shown to the user; tests read the latest one
    // with back().
    test::RecordingPrompter m_prompter;
    WindowPlacement m_placement = WindowPlacement::Default(1280, 800);
    // The centre works on this very object, so tests read from it what a play or a click has
    // changed, and may fill its lists beforehand.
    GameCentreData m_data;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<GameCentre> m_centre;
    std::string m_pageUrl;
};

void GameWindowsTest::init()
{
    m_dir = std::make_unique<test::TempDir>();
    std::filesystem::create_directories((*m_dir / "data/game").Bytes());
    m_server = std::make_unique<test::TestServer>();
    m_platform = std::make_unique<test::RecordingPlatform>(*m_dir / "registry.ini");
    m_prompter.messages.clear();
    m_pageUrl = m_server->Url("/portc.example/c1.htm");
    std::string catalogue
        = Gbk("赛车\t极品赛车\t") + m_pageUrl + "\r\n" + Gbk("休闲\t泡泡龙\thttp://127.0.0.1:9/b.htm\r\n");
    CTextReader::XorWithKey(catalogue.data(), catalogue.size(), settings::CatalogueKey.defaultValue);
    test::WriteFile(*m_dir / "data/gamelist.dat", catalogue);
    test::WriteFile(*m_dir / "data/main.htm",
        "[PLAY_GAME_URL]\r\n" + m_server->Url("/play?n=***NAME***&c=***CLASS***") + "\r\n"
            + "[GAME_LIST_BEGIN]\r\nv2,News,url,5,," + m_server->Url("/files/news.html")
            + ",,\r\nv2,Race,flash_search,2," + Gbk("赛车") + "|" + Gbk("极品") + ",about:r,150,Races\r\n"
            + "[GAME_LIST_END]\r\n");
    test::WriteFile(*m_dir / "vantor.ini", "[WEBSITE]\r\n" + m_server->Url("/site") + "\r\n");
    m_server->PutFile("news.html", "<html><head><title>News</title></head><body>n</body></html>");
    m_data = GameCentreData();
    const InstallFolder folder(m_dir->Native());
    m_data.LoadCatalogue(Settings::Read(*m_dir / "vantor.ini"), folder);
    m_data.LoadPersonalLists(folder);
    m_frame = std::make_unique<CMainFrame>(
        m_placement, MainConfig(Settings::Read(*m_dir / "vantor.ini"), folder), *m_platform, m_prompter);
    m_centre = std::make_unique<GameCentre>(m_data, *m_frame, *m_platform, m_prompter);
    m_centre->Install();
    QVERIFY(m_frame->OpenInitialPages() == TabResult::Done);
    m_frame->show();
}

void GameWindowsTest::cleanup()
{
    // Deleting a window deletes its notices too: keep guarded pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CGamePlayDlg*>(w) != nullptr)
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    // The windows go before the server and the folder, which they may use until the end.
    m_frame.reset();
    m_centre.reset();
    m_server.reset();
    m_dir.reset();
}

void GameWindowsTest::prepareGame(
    const std::string& pageUrl, const std::string& flashUrl, const std::string& extraKeys, const std::string& swf)
{
    swf::Movie movie;
    movie.background = {200, 30, 160};
    movie.boxes = {{{250, 220, 40}, 60, 60, 10, 10, 300, 200}};
    test::WriteFile(m_centre->Resolver().GameFilePath(flashUrl), swf.empty() ? swf::WriteSwf(movie) : swf);
    test::WriteFile(m_centre->Resolver().GameDataPath(pageUrl),
        "[FLASH_URL]\r\n" + flashUrl + "\r\n" + extraKeys + "[FLASH_README]\r\nMove***BR***Jump\r\n");
}

void GameWindowsTest::firstPlayOpensCentredAndIsRemembered()
{
    // No placement keys are given, so this counts as a first play and the default size is centred
    // on the screen.
    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf");
    m_centre->PlayGame(Gbk("极品赛车"), m_pageUrl);
    CGamePlayDlg* play = playWindow();
    QVERIFY(play != nullptr);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const int left = (screen.width() - 780) / 2;
    const int top = (screen.height() - 500) / 2;
    QCOMPARE(play->windowTitle(), QString::fromUtf8("极品赛车"));
    // Compared while the window is still open: the placement is written when the game opens, not
    // only when it closes.
    QCOMPARE(test::ReadFile(m_centre->Resolver().GameDataPath(m_pageUrl)),
        "[FLASH_URL]\r\nhttp://127.0.0.1:9/g1.swf\r\n[WIDTH]\r\n780\r\n[HEIGHT]\r\n500\r\n[LEFT]\r\n"
            + std::to_string(left) + "\r\n[TOP]\r\n" + std::to_string(top)
            + "\r\n[FLASH_README]\r\nMove***BR***Jump\r\n");
    // Recently played: the game is the newest entry, and the file says so.
    QCOMPARE(m_data.recentlyPlayed.Listing().front()->pageUrl, m_pageUrl);
    QVERIFY(test::ReadFile(*m_dir / "data/lstplay.ini").find(m_pageUrl) != std::string::npos);
    // PlayGame was given only a name and an address, so the category must have been looked up in
    // the catalogue.
    QCOMPARE(play->Category(), Gbk("赛车"));
    // The info strip gets the play page with the name and category filled in.
    QTRY_VERIFY(play->InfoStrip().url().toString().contains(QStringLiteral("/play?n=%")));
    // These are the GBK bytes of the category, escaped one by one.
    QVERIFY(play->InfoStrip().url().toString().contains(QStringLiteral("c=%C8%FC%B3%B5")));

    // Moved away from the centred position, so that the values saved on closing differ from those
    // written on opening.
    play->move(left + 40, top + 30);
    play->close();
    const GameDataFile saved = GameDataFile::Load(m_centre->Resolver().GameDataPath(m_pageUrl));
    QCOMPARE(saved.left, play->frameGeometry().left());
    QCOMPARE(saved.top, play->frameGeometry().top());
    // Closing rewrites the data file, and the readme must come through with its break marks
    // untouched.
    QCOMPARE(saved.readme, std::string("Move***BR***Jump"));
}

void GameWindowsTest::savedPlacementIsReusedOrReplaced()
{
    prepareGame(
        m_pageUrl, "http://127.0.0.1:9/g1.swf", "[WIDTH]\r\n640\r\n[HEIGHT]\r\n400\r\n[LEFT]\r\n20\r\n[TOP]\r\n30\r\n");
    m_centre->PlayGame("n", m_pageUrl);
    CGamePlayDlg* play = playWindow();
    QVERIFY(play != nullptr);
    QCOMPARE(play->frameGeometry(), QRect(20, 30, 640, 400)); // the saved rectangle is the outer frame
    play->close();

    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf",
        "[WIDTH]\r\n640\r\n[HEIGHT]\r\n400\r\n[LEFT]\r\n-11\r\n[TOP]\r\n30\r\n");
    m_centre->PlayGame("n", m_pageUrl);
    play = playWindow();
    QVERIFY(play != nullptr);
    QCOMPARE(play->frameGeometry().size(), QSize(780, 500));

    // A game whose file is gone: the message, and no window.
    play->close();
    std::filesystem::remove(m_centre->Resolver().GameFilePath("http://127.0.0.1:9/g1.swf").Bytes());
    m_centre->PlayGame("n", m_pageUrl);
    QCOMPARE(m_prompter.messages.back(), Gbk("加载出错,请稍候再试"));
    QTest::qWait(300);
    QVERIFY(playWindow() == nullptr);
}

void GameWindowsTest::thePlayerRendersTheGameAndHasTheKeys()
{
    // A game that shows the last key it was given by where a marker stands.
    swf::Movie movie;
    movie.background = {200, 30, 160};
    movie.lastKey = swf::Movie::Marker {{20, 200, 60}, 30, 8, 300};
    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf", {}, swf::WriteSwf(movie));
    m_centre->PlayGame("n", m_pageUrl);
    CGamePlayDlg* play = playWindow();
    QVERIFY(play != nullptr);
    const auto share = [&] {
        const QImage shot = play->GamePage().grab().toImage();
        int hits = 0;
        int total = 0;
        for (int y = 0; y < shot.height(); y += 10)
            for (int x = 0; x < shot.width(); x += 10) {
                const QColor c = shot.pixelColor(x, y);
                hits += std::abs(c.red() - 200) < 12 && std::abs(c.green() - 30) < 12 && std::abs(c.blue() - 160) < 12;
                ++total;
            }
        return double(hits) / std::max(total, 1);
    };
    QTRY_VERIFY_WITH_TIMEOUT(share() > 0.3, 60000);
    // Where the marker's right edge stands across the view, as a share of its width (-1: not seen).
    const auto marker = [&] {
        const QImage shot = play->GamePage().grab().toImage();
        for (int x = shot.width() - 1; x >= 0; --x)
            for (int y = 0; y < shot.height(); y += 2) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - 20) < 16 && std::abs(c.green() - 200) < 16 && std::abs(c.blue() - 60) < 16)
                    return double(x) / shot.width();
            }
        return -1.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(marker() >= 0, 10000);
    const double before = marker();

    // The game has the keyboard as its window opens: the window is active,
    // its focus is in the game's view, and a key typed there reaches the
    // player in a page that has the focus.
    QVERIFY(QTest::qWaitForWindowActive(play));
    QWidget* focused = play->focusWidget();
    QVERIFY(focused != nullptr);
    QVERIFY2(
        focused == &play->GamePage() || play->GamePage().isAncestorOf(focused), focused->metaObject()->className());
    const auto evaluate = [&](const QString& script) { return test::RunScript(*play->GamePage().page(), script); };
    evaluate(QStringLiteral("window.keysSeen = ''; document.addEventListener('keydown', function (e) {"
                            " window.keysSeen += e.code + '@' + e.target.tagName + ' '; }, true); 1"));
    // Typed on the X server's keyboard (XTEST), so it goes wherever the
    // desktop has put the keyboard; on another platform, as the X server
    // would give it: the key's scan code (evdev 114) and symbol.
    const bool typed = QGuiApplication::platformName() == QLatin1String("xcb")
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    const auto pressRight = [&] {
        if (typed) {
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")}), 0);
            return;
        }
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Right, Qt::NoModifier, 114, 0xff53, 0);
            QCoreApplication::sendEvent(focused, &key);
        }
    };
    pressRight();
    QTRY_COMPARE(evaluate(QStringLiteral("window.keysSeen.split(' ')[0] + ' ' + document.hasFocus()")),
        QStringLiteral("ArrowRight@RUFFLE-PLAYER true"));
    // And the game took it: its marker stands at x = 39 * 8 of 550. (On a
    // slow machine the movie may still be starting: the key is given again.)
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (marker() > before + 0.15)
                return true;
            pressRight();
            return false;
        }(),
        15000);

    // The player's menu closes when a button of the window is clicked.
    evaluate(test::kOpenPlayerMenu);
    QTRY_COMPARE(evaluate(test::kPlayerMenuShown), QStringLiteral("true"));
    QTest::mouseClick(&play->TopmostButton(), Qt::LeftButton);
    QTRY_COMPARE(evaluate(test::kPlayerMenuShown), QStringLiteral("false"));
}

void GameWindowsTest::aWebPageGameIsNavigatedAsAPage()
{
    m_server->PutFile("game.htm", "<html><head><title>Web game</title></head><body>w</body></html>");
    // The address ends in ".htm", which makes the window open it as a page instead of handing it
    // to the player.
    const std::string flash = m_server->Url("/files/game.htm");
    prepareGame(m_pageUrl, flash);
    m_centre->PlayGame("n", m_pageUrl);
    CGamePlayDlg* play = playWindow();
    QVERIFY(play != nullptr);
    QTRY_COMPARE(play->GamePage().url().toString(), QString::fromStdString(flash));
}

void GameWindowsTest::favouritesButtonAndTopmostToggle()
{
    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf");
    m_centre->PlayGame("n", m_pageUrl);
    CGamePlayDlg* play = playWindow();
    QVERIFY(play != nullptr);
    // The button names what a click will do, not the present state: a new window is on top, so it
    // offers to undo that.
    QCOMPARE(play->TopmostButton().text(), QString::fromUtf8("取消置顶"));
    play->ToggleTopmost();
    QCOMPARE(play->TopmostButton().text(), QString::fromUtf8("窗口置顶"));
    QVERIFY(!(play->windowFlags() & Qt::WindowStaysOnTopHint));
    play->ToggleTopmost();
    QCOMPARE(play->TopmostButton().text(), QString::fromUtf8("取消置顶"));

    play->AddToFavourites();
    QVERIFY(noticeTexts().contains(QString::fromUtf8("加入收藏成功.")));
    // The entry has the catalogue's name and not the "n" the game was played under, so the record
    // is found by the page address.
    QCOMPARE(m_data.favourites.Listing().front()->name, Gbk("极品赛车"));
    // Closed so that playWindow() below cannot return this window instead of the next one.
    play->close();

    // No record in the catalogue has this address. The game still plays, because its files are
    // prepared, but it cannot be added to the favourites.
    const std::string unknown = m_server->Url("/nowhere.htm");
    prepareGame(unknown, "http://127.0.0.1:9/g2.swf");
    m_centre->PlayGame("n", unknown);
    play = playWindow();
    QVERIFY(play != nullptr);
    play->AddToFavourites();
    QVERIFY(noticeTexts().contains(QString::fromUtf8("加入收藏失败!")));
}

void GameWindowsTest::homeItemsOpenTheirPages()
{
    // The home panel sits on the first tab, which OpenInitialPages opened.
    auto* home = m_frame->PageAt(0)->PanelOf<CGameHomePanel>();
    QVERIFY(home != nullptr);
    // All games, two categories, then the two server items.
    QCOMPARE(home->Items().size(), std::size_t(5));
    QCOMPARE(home->Items()[0]->text(), QString::fromUtf8("所有游戏(2款)"));
    QCOMPARE(home->SearchBox().text(), QString::fromUtf8("输入关键字(多条件用空格分开:美女)"));

    home->Items()[3]->click(); // url
    QCOMPARE(m_frame->Strip().Tabs().Count(), 2);
    // The caption comes from the page's title once it has loaded, so it is polled for.
    QTRY_COMPARE(m_frame->Strip().Tabs().Slot(1).caption, std::string("News"));

    home->Items()[1]->click(); // the 赛车 category (first in the catalogue)
    CWebPage* page = m_frame->CurrentPage();
    auto* search = page->PanelOf<CGameSearchPanel>();
    QVERIFY(search != nullptr);
    // Of the two games in the catalogue only one is in this category.
    QCOMPARE(search->Games().List().rowCount(), 1);
    QCOMPARE(page->GetDisplayTitle(), Gbk("赛车游戏列表"));
    QCOMPARE(page->Browser().width(), 0); // no right-hand width configured

    home->Items()[4]->click(); // flash_search 赛车|极品
    search = m_frame->CurrentPage()->PanelOf<CGameSearchPanel>();
    QCOMPARE(search->SearchBox().text(), QString::fromUtf8("极品"));
    QCOMPARE(search->Categories().currentText(), QString::fromUtf8("赛车"));
    // This is the width given in the item's line in main.htm.
    QCOMPARE(m_frame->CurrentPage()->Browser().width(), 150);
}

// A title too long for its item ends in an ellipsis, never in half a
// character; the search box and its buttons keep a usable width however
// narrow the window (800 pixels, or 960 at a scale factor of 2).
void GameWindowsTest::homePanelFitsItsTexts()
{
    for (const char* title : {"所有游戏(100001款)", "所有游戏(1234567款)", "休闲游戏(2款)"}) {
        GameItem game;
        game.title = Gbk(title);
        game.kind = "flash";
        CGameItemButton item(game, nullptr);
        item.resize(140, 30);
        const QString whole = QString::fromUtf8(title);
        const QString shown = item.ShownText();
        const int room = item.width() - 37 - 2;
        QVERIFY2(QFontMetrics(MakeFont(theme::kDefaultFont)).horizontalAdvance(shown) <= room, title);
        if (shown != whole) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY2(whole.startsWith(shown.chopped(1)), qPrintable(shown));
        }
    }

    auto* home = m_frame->PageAt(0)->PanelOf<CGameHomePanel>();
    QVERIFY(home != nullptr);
    for (const int width : {1200, 800, 480}) {
        m_frame->resize(width, 700);
        QTRY_COMPARE(m_frame->width(), width);
        const QRect box = home->SearchBox().geometry();
        QVERIFY2(box.width() >= 120, qPrintable(QString::number(width)));
        // Every control of the panel lies inside it, none over another.
        QList<QRect> placed {box};
        for (QWidget* control : std::initializer_list<QWidget*> {&home->Categories(), &home->Tags()})
            placed << control->geometry();
        for (const CSkinButton* button : home->findChildren<CSkinButton*>())
            placed << button->geometry();
        for (const QRect& r : placed)
            QVERIFY2(r.right() < home->width(), qPrintable(QString::number(width)));
        for (qsizetype i = 0; i < placed.size(); ++i)
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                QVERIFY2(!placed[i].intersects(placed[j]), qPrintable(QString::number(width)));
    }
}

void GameWindowsTest::searchPanelShowsTheNormalisedSearch()
{
    auto* home = m_frame->PageAt(0)->PanelOf<CGameHomePanel>();
    home->Search(); // the box still holds the hint
    auto* search = m_frame->CurrentPage()->PanelOf<CGameSearchPanel>();
    QVERIFY(search != nullptr);
    // The example word after the colon in the hint becomes the keyword; the rest of the hint is
    // stripped.
    QCOMPARE(search->SearchBox().text(), QString::fromUtf8("美女"));
    QCOMPARE(search->Categories().currentText(), QString::fromUtf8("所有游戏"));
    // Neither game matches that word, so the search reports that nothing was found.
    QCOMPARE(m_prompter.messages.back(), Gbk("未找到满足条件的结果,请重新输入搜索关键字"));
}

// The list of every game: the catalogue's records in file order, under the
// columns, widths and texts the list has always had; a click on a cell acts
// on that row.
void GameWindowsTest::allGamesListShowsTheCatalogueAsATable()
{
    auto* home = m_frame->PageAt(0)->PanelOf<CGameHomePanel>();
    home->Items()[0]->click();
    auto* search = m_frame->CurrentPage()->PanelOf<CGameSearchPanel>();
    QVERIFY(search != nullptr);
    CStyledView& list = search->Games().List();
    // Texts are read through the model, which works whether or not a cell is scrolled into view.
    const QAbstractItemModel& model = *list.model();
    QCOMPARE(list.rowCount(), 2);
    const QStringList titles = {QString::fromUtf8("游戏分类"), QString::fromUtf8("游戏名称"),
        QString::fromUtf8("打开游戏"), QString::fromUtf8("加入收藏"), QString::fromUtf8("清除数据")};
    const int widths[] = {80, 400, 100, 70, 70};
    QCOMPARE(model.columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        QCOMPARE(list.columnWidth(c), widths[c]);
    }
    const QStringList rows[] = {
        {QString::fromUtf8("赛车"), QString::fromUtf8("极品赛车"), QString::fromUtf8("打开游戏"),
            QString::fromUtf8("收藏"), QString::fromUtf8("清空")},
        {QString::fromUtf8("休闲"), QString::fromUtf8("泡泡龙"), QString::fromUtf8("打开游戏"),
            QString::fromUtf8("收藏"), QString::fromUtf8("清空")},
    };
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(list.rowHeight(r), 20);
        for (int c = 0; c < 5; ++c)
            QCOMPARE(model.index(r, c).data().toString(), rows[r][c]);
    }
    QCOMPARE(search->Games().PageUrl(0), m_pageUrl);
    QCOMPARE(search->Games().Name(1), Gbk("泡泡龙"));
    QCOMPARE(search->Games().PageUrl(2), std::string()); // past the last row

    // A click on the second row's "收藏" adds that game.
    QTRY_VERIFY(list.isVisible());
    const QRect cell = list.visualRect(model.index(1, static_cast<int>(GameListColumn::Action)));
    // The event goes to the viewport, as that is the widget that gets the mouse in a Qt item view;
    // visualRect gives its coordinates in the viewport too.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_data.favourites.Listing().size(), std::size_t(1));
    QCOMPARE(m_data.favourites.Listing()[0]->name, Gbk("泡泡龙"));
    QCOMPARE(m_data.favourites.Listing()[0]->category, Gbk("休闲"));
}

void GameWindowsTest::myGamesPanelRemovesFromItsList()
{
    // The same game goes into both lists, so that removing it from one shows whether the other is
    // left alone.
    QVERIFY(m_data.favourites.MoveToEnd(m_pageUrl, Gbk("极品赛车"), Gbk("赛车")));
    QVERIFY(m_data.recentlyPlayed.MoveToEnd(m_pageUrl, Gbk("极品赛车"), Gbk("赛车")));
    m_frame->OnCommand(Command::Favourites);
    CWebPage* page = m_frame->CurrentPage();
    auto* mine = page->PanelOf<CMyGamesPanel>();
    QVERIFY(mine != nullptr);
    QCOMPARE(page->GetDisplayTitle(), Gbk("我的游戏收藏"));
    QCOMPARE(mine->Games().List().rowCount(), 1);
    // The signal is sent directly, without a mouse click. The action column removes the game here,
    // whereas in the list of all games it adds to the favourites.
    Q_EMIT mine->Games().List().CellChosen(0, static_cast<int>(GameListColumn::Action));
    QCOMPARE(mine->Games().List().rowCount(), 0);
    QVERIFY(m_data.favourites.Listing().empty());
    QCOMPARE(m_data.recentlyPlayed.Listing().size(), std::size_t(1)); // the other list is untouched
    QVERIFY(noticeTexts().contains(QString::fromUtf8("成功清除数据.")));

    // Asked for again: the same page is shown, its list read anew.
    QVERIFY(m_data.favourites.MoveToEnd(m_pageUrl, Gbk("极品赛车"), Gbk("赛车")));
    const int tabs = m_frame->Strip().Tabs().Count();
    // Moves to another tab first, so that the command has to bring the favourites page back to the
    // front.
    m_frame->ShowMainPage();
    m_frame->OnCommand(Command::Favourites);
    // An unchanged number of tabs shows that the open page was used again and no second one was
    // made.
    QCOMPARE(m_frame->Strip().Tabs().Count(), tabs);
    QCOMPARE(m_frame->CurrentPage(), page);
    QCOMPARE(mine->Games().List().rowCount(), 1);
}

void GameWindowsTest::closingTheMainWindowClosesThePlayWindows()
{
    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf");
    // Guarded pointers turn null when a window is deleted, which lets the test see the deletion
    // without touching a dead object. Playing the same game twice gives two windows.
    const QPointer<CGamePlayDlg> first = m_centre->PlayGame("n", m_pageUrl);
    const QPointer<CGamePlayDlg> second = m_centre->PlayGame("n", m_pageUrl);
    QVERIFY(first && second);
    QCOMPARE(m_centre->PlayWindows().size(), std::size_t(2));
    first->move(33, 44);
    m_frame->close();
    // The windows are deleted some time after close() returns, so the event loop has to run before
    // this holds.
    QTRY_VERIFY(first.isNull() && second.isNull());
    QVERIFY(m_centre->PlayWindows().empty());
    QVERIFY2(GameDataFile::Load(m_centre->Resolver().GameDataPath(m_pageUrl)).placed,
        "a play window closed with the main window saves its placement");
}

// A game that never flushes its saves keeps them when its window is closed
// and when the main window takes it along: the player is ended, and so
// writes them, before the page goes.
void GameWindowsTest::savesOutliveTheWindowThatClosesTheGame()
{
    swf::Movie movie;
    movie.background = {200, 30, 160};
    movie.savedStarts = swf::Movie::Marker {{20, 200, 60}, 40, 100, 300};
    movie.flushSaves = false;
    const std::string flashUrl = "http://127.0.0.1:9/lazy.swf";
    prepareGame(m_pageUrl, flashUrl, {}, swf::WriteSwf(movie));
    const GameSaves saves(GameSaves::DefaultFolder());
    const std::string file(m_centre->Resolver().GameFilePath(flashUrl).FileName());
    std::filesystem::remove((saves.Folder() / (file + ".json")).Bytes());
    const auto seenMarker = [](QWidget& view) {
        const QImage shot = view.grab().toImage();
        for (int y = 0; y < shot.height(); y += 4)
            for (int x = 0; x < shot.width(); x += 4) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - 20) < 16 && std::abs(c.green() - 200) < 16 && std::abs(c.blue() - 60) < 16)
                    return true;
            }
        return false;
    };
    for (const bool withTheMainWindow : {false, true}) {
        QPointer<CGamePlayDlg> play = m_centre->PlayGame("n", m_pageUrl);
        QVERIFY(play);
        QTRY_VERIFY_WITH_TIMEOUT(seenMarker(play->GamePage()), 60000); // the movie has counted its start
        if (withTheMainWindow)
            m_frame->close();
        else
            play->close();
        QTRY_VERIFY(play.isNull());
        const std::string kept = saves.Load(file);
        QVERIFY2(kept.find("vantor") != std::string::npos, kept.c_str());
        std::filesystem::remove((saves.Folder() / (file + ".json")).Bytes());
    }
}

// The instructions close with Enter as with Escape, whatever has the focus.
void GameWindowsTest::readmeClosesWithEnterAndEscape()
{
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        CGameReadmeDlg readme("Move***BR***Jump", {}, m_frame.get());
        readme.show();
        QVERIFY(QTest::qWaitForWindowExposed(&readme));
        readme.setFocus();
        QTest::keyClick(&readme, static_cast<Qt::Key>(key));
        QVERIFY(!readme.isVisible());
        QCOMPARE(readme.result(), key == Qt::Key_Escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
    }
}

void GameWindowsTest::windowsAGameAsksForOpenAsTabs()
{
    m_server->PutFile("more.html", "<html><head><title>More games</title></head><body>m</body></html>");
    m_server->PutFile("game.htm", "<html><head><title>Web game</title></head><body>w</body></html>");
    prepareGame(m_pageUrl, m_server->Url("/files/game.htm"));
    CGamePlayDlg* play = m_centre->PlayGame("n", m_pageUrl);
    QVERIFY(play != nullptr);
    QTRY_VERIFY(play->GamePage().url().toString().endsWith(QStringLiteral("game.htm")));
    // The script must run in the loaded page; while loading goes on, it could still meet the
    // document before it.
    QTRY_VERIFY(!play->GamePage().page()->isLoading());
    // Counted just before the script runs, so that the one extra tab can only come from
    // window.open.
    const int before = m_frame->Strip().Tabs().Count();
    play->GamePage().page()->runJavaScript(
        QStringLiteral("window.open('%1')").arg(QString::fromStdString(m_server->Url("/files/more.html"))));
    QTRY_COMPARE(m_frame->Strip().Tabs().Count(), before + 1);
    QTRY_COMPARE(m_frame->CurrentPage()->DocumentTitle(), std::string("More games"));
}

// Also run under a real window manager (game_windows_wm_tests), which frames the window.
void GameWindowsTest::placementStaysTheSameOverOpenAndClose()
{
    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf",
        "[WIDTH]\r\n640\r\n[HEIGHT]\r\n400\r\n[LEFT]\r\n100\r\n[TOP]\r\n80\r\n");
    std::vector<QRect> saved;
    // Each round starts from what the one before saved, so a small error would add up: a title bar
    // of 30 pixels left out each time would move the top from 80 to 110 and then to 140.
    for (int cycle = 0; cycle < 3; ++cycle) {
        CGamePlayDlg* play = m_centre->PlayGame("n", m_pageUrl);
        QVERIFY(play != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(play));
        QTest::qWait(500); // a window manager frames and places it meanwhile
        play->close();
        const GameDataFile d = GameDataFile::Load(m_centre->Resolver().GameDataPath(m_pageUrl));
        saved.emplace_back(d.left, d.top, d.width, d.height);
    }
    // Only the size is compared with the prepared file. The position is compared between rounds,
    // since a window manager may put the window somewhere else the first time.
    QCOMPARE(saved[0].size(), QSize(640, 400));
    QCOMPARE(saved[1], saved[0]);
    QCOMPARE(saved[2], saved[0]);
}

// Also run under a real window manager (game_windows_wm_tests): a window
// saved on a larger screen, right of and below this one, opens where its
// title bar can be reached, and is saved there.
void GameWindowsTest::placementOffASmallerScreenIsBroughtBack()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf",
        "[WIDTH]\r\n640\r\n[HEIGHT]\r\n400\r\n[LEFT]\r\n" + std::to_string(area.right() + 200) + "\r\n[TOP]\r\n"
            + std::to_string(area.bottom() + 100) + "\r\n");
    CGamePlayDlg* play = m_centre->PlayGame("n", m_pageUrl);
    QVERIFY(play != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(play));
    const auto onScreen = [&] {
        const QRect frame = play->frameGeometry();
        return area.contains(frame) && frame.size() == QSize(640, 400);
    };
    QTRY_VERIFY2(onScreen(),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(play->frameGeometry().left())
                       .arg(play->frameGeometry().top())
                       .arg(play->frameGeometry().width())
                       .arg(play->frameGeometry().height())));
    const QRect placed = play->frameGeometry();
    play->close();
    const GameDataFile saved = GameDataFile::Load(m_centre->Resolver().GameDataPath(m_pageUrl));
    QCOMPARE(QRect(saved.left, saved.top, saved.width, saved.height), placed);
}

// A first play: the transfer window fetches the game, then its play window
// opens and writes the game's data file once, with the placement; closing
// it writes where the window was.
void GameWindowsTest::firstPlayWritesTheDataFileOnce()
{
    const std::string flashUrl = m_server->Url("/game/c1.swf");
    m_server->PutPage("/portc.example/c1_play.htm", "<p></p>var game_filename='" + flashUrl + "';");
    m_server->PutPage("/game/c1.swf", "FWS-not-played");
    const NativePath dataPath = m_centre->Resolver().GameDataPath(m_pageUrl);
    WritesOf writes((*m_dir / "data/game").Bytes(), std::string(dataPath.FileName()));
    QVERIFY(writes.Watching());

    QVERIFY(m_centre->PlayGame(Gbk("极品赛车"), m_pageUrl) == nullptr);
    CTransferDialog* fetching = m_centre->Resolving();
    QVERIFY(fetching != nullptr && fetching->isVisible());
    QCOMPARE(fetching->windowTitle(), QString::fromUtf8("获取游戏信息..."));
    QTRY_VERIFY(playWindow() != nullptr);
    CGamePlayDlg* play = playWindow();
    QVERIFY(m_centre->Resolving() == nullptr);
    QVERIFY(m_prompter.messages.empty());
    QCOMPARE(writes.Count(), 1);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(test::ReadFile(dataPath),
        "[FLASH_URL]\r\n" + flashUrl + "\r\n[WIDTH]\r\n780\r\n[HEIGHT]\r\n500\r\n[LEFT]\r\n"
            + std::to_string((screen.width() - 780) / 2) + "\r\n[TOP]\r\n" + std::to_string((screen.height() - 500) / 2)
            + "\r\n[FLASH_README]\r\nNONE\r\n");
    QCOMPARE(test::ReadFile(m_centre->Resolver().GameFilePath(flashUrl)), std::string("FWS-not-played"));

    play->close();
    QCOMPARE(writes.Count(), 2);
    QVERIFY(GameDataFile::Load(dataPath).placed);
}

// A stop in the transfer window stops the resolution at once: the message,
// no play window, nothing written. While a resolution runs no other starts.
void GameWindowsTest::aStoppedResolutionIsToldAndOpensNothing()
{
    prepareGame(m_pageUrl, "http://127.0.0.1:9/g1.swf");
    const std::string slow = m_server->Url("/slow"); // no portal's: fetched as it is
    QVERIFY(m_centre->PlayGame("n", slow) == nullptr);
    CTransferDialog* fetching = m_centre->Resolving();
    QVERIFY(fetching != nullptr && fetching->isVisible());
    QVERIFY(m_centre->PlayGame("n", m_pageUrl) == nullptr);
    QVERIFY(playWindow() == nullptr);

    auto* stop = fetching->findChild<QPushButton*>();
    QVERIFY(stop != nullptr);
    stop->click();
    QVERIFY(!fetching->isVisible());
    QCOMPARE(m_prompter.messages, std::vector<std::string> {kLoadError});
    QVERIFY(m_centre->Resolving() == nullptr);
    QVERIFY(!test::Exists(m_centre->Resolver().GameDataPath(slow)));

    QVERIFY(m_centre->PlayGame("n", m_pageUrl) != nullptr);
}

// A program game's download runs in its transfer window; the program starts
// when it is there, and a download that brings none is told.
void GameWindowsTest::aProgramGameIsDownloadedThenStarted()
{
    const std::string program = "#!/bin/sh\necho game\n";
    QVERIFY(test::MakeZip(*m_dir / "g.zip", {{.name = "g.exe", .data = program}}));
    m_server->PutPage("/programs/g.zip", test::ReadFile(*m_dir / "g.zip"));
    GameItem item {.title = "G", .kind = "exe"};
    item.param1 = "7";
    item.param2 = m_server->Url("/programs/g.zip");
    item.param3 = CMd5::HexOf(program.data(), program.size());
    m_centre->RunItem(item);
    QVERIFY(m_centre->Resolving() != nullptr);
    QCOMPARE(m_centre->Resolving()->windowTitle(), QString::fromUtf8("下载 G 游戏文件"));
    QTRY_COMPARE(m_platform->started.size(), std::size_t(1));
    QCOMPARE(m_platform->started[0].program, m_centre->Resolver().ProgramGamePath("7").Bytes());
    QVERIFY(m_prompter.messages.empty());

    item.param1 = "8";
    item.param2 = m_server->Url("/programs/none.zip");
    m_centre->RunItem(item);
    QTRY_VERIFY(m_centre->Resolving() == nullptr);
    QCOMPARE(m_prompter.messages.back(), Gbk("下载安装文件失败,可能是网络连接不正常.请稍候再试"));
    QCOMPARE(m_platform->started.size(), std::size_t(1));

    // A program that is there but that the desktop does not start is logged,
    // and the user is told no empty text.
    m_platform->startSucceeds = false;
    m_prompter.messages.clear();
    item.param1 = "7";
    item.param2 = m_server->Url("/programs/g.zip");
    m_centre->RunItem(item);
    QVERIFY(m_centre->Resolving() == nullptr); // there with its digest: no download
    QCOMPARE(m_platform->started.size(), std::size_t(2));
    QVERIFY(m_prompter.messages.empty());
}

// Supplies main() with a QApplication, which the widgets need, and runs the test slots.
QTEST_MAIN(GameWindowsTest)
#include "game_windows_test.moc"
