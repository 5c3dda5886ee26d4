/*
 * Builds the panels of the game centre: the home panel with its item buttons, the search panel and
 * the personal-list panel. Input is turned into GBK and handed to the centre through IGameHost,
 * except that the search panel searches the catalogue itself and the personal-list panel removes
 * entries from its list directly. Names and list texts are GBK inside and are converted where they
 * meet a widget. Controls are placed by hand from the panel's width, so each resize computes their
 * positions again. Clicks in a list arrive as row and column, and GameListColumn decides the act.
 */
#include "games/ui/panels.h"

#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "core/theme.h"
#include "games/game_centre.h"
#include "games/search.h"
#include "games/ui/game_host.h"
#include "gui/dialog_keys.h"
#include "gui/focus_frame.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"
#include "net/ui/notice_popup.h"
#include "shell/main_config.h"
#include "shell/ui/bitmaps.h"
#include "shell/ui/skin_button.h"

#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace vantor {

namespace {

const QColor kPanelColour(240, 240, 240);

void paintPanelBackground(QWidget* w) { FillBackground(w, kPanelColour); }

QLabel* makeLogo(QWidget* parent)
{
    auto* logo = new QLabel(parent);
    logo->setPixmap(LoadBitmap(176));
    return logo;
}

// The entry for all games must stay at index 0, because RunSearch falls back to that index when a
// category has no entry of its own.
QComboBox* makeCategoryChoice(IGameHost& centre, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItem(QString::fromUtf8("所有游戏"));
    const CNameCounter& categories = centre.Data().catalogue.categories;
    for (int i = 0; i < categories.Size(); ++i)
        combo->addItem(FromGbk(categories.At(i).name));
    combo->setFont(MakeFont(theme::kLargeFont));
    combo->setCurrentIndex(0);
    return combo;
}

// The search box's right edge: E, with the box at most 320 pixels wide.
int searchBoxRight(int left, int e) { return e - (left + 282) > 320 ? left + 602 : e; }

// The narrowest search box that still shows what is typed; a panel with less
// room puts its search button and tag choice on a row below.
constexpr int kSearchBoxMinimum = 120;
// The room one row of controls takes below the first.
constexpr int kSecondRow = 30;

// What a screen reader calls the category choice and the search box.
void nameSearchControls(QComboBox& categories, QLineEdit& search)
{
    categories.setAccessibleName(QString::fromUtf8("游戏分类"));
    search.setAccessibleName(QString::fromUtf8("搜索游戏"));
}

// Returns GBK, the encoding the searches and the centre work with; blanks at the ends are trimmed
// after the conversion.
std::string trimmedText(const QLineEdit& edit) { return std::string(TrimBlanks(ToGbk(edit.text()))); }

} // namespace

// The button keeps its own copy of the item, so the list it was made from may go. While the button
// is hot, a timer checks ten times a second whether the pointer is still over it.
CGameItemButton::CGameItemButton(GameItem item, QWidget* parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_timer(new QTimer(this))
{
    // Read from m_item, since `item` has been moved from by now.
    setText(FromGbk(m_item.title));
    setMouseTracking(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The pointer's real position is compared with the button, so the highlight ends within
        // about a tenth of a second of its leaving, and the timer stops itself.
        if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
            m_timer->stop();
            m_hot = false;
            update();
        }
    });
}

void CGameItemButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Entering again while still hot needs neither a repaint nor a restart of the timer.
    if (!m_hot) {
        m_hot = true;
        update();
        m_timer->start();
    }
}

void CGameItemButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_hot ? QColor(160, 160, 160) : QColor(240, 255, 240));
    p.setPen(m_hot ? QColor(160, 160, 160) : QColor(160, 175, 160));
    // One pixel less each way, because drawRect with a one-pixel pen reaches one pixel beyond the
    // rectangle's width and height.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // The icon is centred on a height of 32: in a button 40 high it starts at y = 4.
    p.drawPixmap(2, (r.height() - 32) / 2, LoadBitmap(m_item.icon));
    p.setFont(MakeFont(theme::kDefaultFont));
    p.setPen(m_hot ? QColor(16, 16, 16) : QColor(32, 32, 32));
    // ShownText is cut to textRect, two pixels narrower than this rectangle, so a button 150 wide
    // fits its title into 111 of the 113 pixels here.
    p.drawText(r.adjusted(37, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownText());
    if (hasFocus())
        DrawFocusRectangle(p, r);
}

// The text starts at 37, three pixels after an icon 32 wide drawn at x = 2. Keep this in step with
// the offsets in paintEvent.
QRect CGameItemButton::textRect() const { return rect().adjusted(37, 0, -2, 0); }

QString CGameItemButton::ShownText() const
{
    // A title longer than the button ends in an ellipsis, never in half a character.
    return QFontMetrics(MakeFont(theme::kDefaultFont)).elidedText(text(), Qt::ElideRight, textRect().width());
}

void CGameItemButton::keyPressEvent(QKeyEvent* event)
{
    // Handled here and not passed on, so the key does not rise to the panel, which has its own
    // handling of Enter.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

CGameHomePanel::CGameHomePanel(IGameHost& centre, int browserWidth, int itemWidth, int itemHeight)
    : m_centre(centre),
      m_browserWidth(browserWidth),
      m_itemWidth(itemWidth),
      m_itemHeight(itemHeight),
      m_logo(makeLogo(this)),
      m_categories(makeCategoryChoice(centre, this)),
      m_search(new QLineEdit(this)),
      m_searchButton(new CSkinButton(QString::fromUtf8("搜索游戏"), this)),
      m_tags(new QComboBox(this))
{
    paintPanelBackground(this);
    const MainConfig& config = centre.Config();
    for (const GameItem& item : HomeItems(centre.Data().catalogue.categories, config.CategoryPageTemplate(),
             config.CategoryPageWidth(), config.HomeItemLines())) {
        auto* button = new CGameItemButton(item, this);
        // The click reads the item back from the button, so nothing refers to the loop's `item`
        // after the constructor.
        connect(button, &QAbstractButton::clicked, this, [this, button] { m_centre.RunItem(button->Item()); });
        m_items.push_back(button);
    }
    m_tags->addItem(QString::fromUtf8("热门标签"));
    const CNameCounter& tags = centre.Data().catalogue.tags;
    for (int i = 0; i < tags.Size(); ++i)
        m_tags->addItem(FromGbk(tags.At(i).name));
    m_tags->setCurrentIndex(0);
    // Qt emits activated only for a choice by the user, even of the entry already shown, so
    // setting the index in code starts no search.
    connect(m_tags, &QComboBox::activated, this, [this](int index) {
        // Index 0 is the heading, not a tag.
        if (index <= 0)
            return;
        // Puts the tag into the box in the form SearchGames reads as a tag search, then goes the
        // same way as typed text.
        m_search->setText(QString::fromUtf8("标签:") + m_tags->itemText(index));
        Search();
    });
    m_search->setFont(MakeFont(theme::kLargeFont));
    m_search->setText(FromGbk(SearchHint()));
    nameSearchControls(*m_categories, *m_search);
    m_tags->setAccessibleName(QString::fromUtf8("热门标签"));
    connect(m_searchButton, &QAbstractButton::clicked, this, &CGameHomePanel::Search);
    connect(m_search, &QLineEdit::returnPressed, this, &CGameHomePanel::Search);
    // The hint is selected so the first key press replaces it.
    QTimer::singleShot(100, this, [this] {
        // The panel is the timer's context object, so nothing runs if the panel is deleted within
        // the delay.
        m_search->selectAll();
        m_search->setFocus();
    });
    layoutPanel();
}

QWidget* CGameHomePanel::FocusTarget() { return m_search; }

// The category goes out as the combo box shows it, the entry for all games included; SearchGames
// normalises it, and the hint if it was left in the box.
void CGameHomePanel::Search() { m_centre.OpenSearchPage(trimmedText(*m_search), ToGbk(m_categories->currentText())); }

// Places the controls on one row or two and the items below them. One row needs a width of at
// least 668: 266 for the button and tags, 282 before the search box and 120 for the box.
void CGameHomePanel::layoutPanel()
{
    const int left = 0;
    const int right = width();
    m_logo->setGeometry(left + 6, 2, 166, 50);
    m_categories->setGeometry(left + 177, 14, 100, 26);
    // At a width of 1000 the limit 734 would make the box 452 wide, so it is capped to end at 602.
    // At 700 it ends at 434 and is 152 wide.
    const int e = searchBoxRight(left, right - 266);
    int below = 0;
    if (e - (left + 282) >= kSearchBoxMinimum) {
        m_search->setGeometry(left + 282, 14, e - (left + 282), 26);
        m_searchButton->setGeometry(e + 5, 16, 80, 22);
        m_tags->setGeometry(e + 90, 16, 150, 24);
    } else {
        // Too narrow for one row: the search box takes the rest of the first
        // row, the search button and the tag choice a row of their own.
        const int boxRight = std::max(right - 6, left + 282 + kSearchBoxMinimum);
        m_search->setGeometry(left + 282, 14, boxRight - (left + 282), 26);
        m_searchButton->setGeometry(left + 6, 59, 80, 22);
        m_tags->setGeometry(left + 91, 58, 150, 24);
        // The items move down by the height of the second row, so they do not lie under the button
        // and the tags.
        below = kSecondRow;
    }
    std::vector<GameItem> items;
    for (const auto* b : m_items)
        items.push_back(b->Item());
    // The places are matched to the buttons by index, so `items` must keep the order of m_items.
    const auto places = LayoutItems(items, right - left, m_itemWidth, m_itemHeight);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i]->setVisible(places[i].visible);
        if (places[i].visible)
            m_items[i]->setGeometry(places[i].x, places[i].y + below, places[i].width, places[i].height);
    }
}

void CGameHomePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

// Keys a child widget ignores rise to the panel; one swallowed here goes no further.
void CGameHomePanel::keyPressEvent(QKeyEvent* event)
{
    if (SwallowEnterAndEscape(event))
        return;
    QWidget::keyPressEvent(event);
}

CGameSearchPanel::CGameSearchPanel(IGameHost& centre, int browserWidth)
    : m_centre(centre),
      m_browserWidth(browserWidth),
      m_title(Gbk("搜索游戏")),
      m_logo(makeLogo(this)),
      m_categories(makeCategoryChoice(centre, this)),
      m_search(new QLineEdit(this)),
      m_searchButton(new CSkinButton(QString::fromUtf8("搜索游戏"), this)),
      m_games(QString::fromUtf8("加入收藏"), QString::fromUtf8("收藏"), this)
{
    paintPanelBackground(this);
    m_search->setFont(MakeFont(theme::kLargeFont));
    m_search->setText(FromGbk(SearchHint()));
    nameSearchControls(*m_categories, *m_search);
    // Searches again in this same panel, where the home panel's search opens a new page.
    const auto search = [this] { RunSearch(trimmedText(*m_search), ToGbk(m_categories->currentText())); };
    connect(m_searchButton, &QAbstractButton::clicked, this, search);
    connect(m_search, &QLineEdit::returnPressed, this, search);
    connect(&m_games.List(), &CStyledView::CellChosen, this, &CGameSearchPanel::onCell);
    connect(&m_games.List(), &CStyledView::CellDoubleClicked, this,
        [this](int row, int) { m_centre.PlayGame(m_games.Name(row), m_games.PageUrl(row)); });
}

// Fills the controls from the normalised result and not from the arguments, so the panel shows
// what was really searched for.
void CGameSearchPanel::RunSearch(const std::string& keyword, const std::string& category)
{
    SearchResult result = SearchGames(m_centre.Data().catalogue, keyword, category);
    // Set first as the fallback: a search of all games comes back as 所有, which does not match the
    // entry 所有游戏 exactly, so index 0 stays.
    m_categories->setCurrentIndex(0);
    const int match = m_categories->findText(FromGbk(result.category), Qt::MatchExactly);
    if (match >= 0)
        m_categories->setCurrentIndex(match);
    // The hint thus turns into 美女, and search_key_none leaves the box empty.
    m_search->setText(FromGbk(result.keyword));
    // The rows are moved out, so result.rows must not be used below; the other fields stay intact.
    m_games.Model().ShowFound(std::move(result.rows));
    m_title = result.title;
    if (m_titleChanged)
        m_titleChanged();
    // The message comes last, when the list, the box and the title already show the new search.
    if (result.notFound)
        m_centre.Prompter().ShowMessage(NotFoundMessage());
}

// Clicks on the category and name columns do nothing; playing from those takes a double click.
void CGameSearchPanel::onCell(int row, int column)
{
    if (row < 0)
        return;
    const std::string url = m_games.PageUrl(row);
    switch (static_cast<GameListColumn>(column)) {
    case GameListColumn::Play: m_centre.PlayGame(m_games.Name(row), url); break;
    case GameListColumn::Action: m_centre.AddToFavourites(this, url, m_games.Name(row), m_games.Category(row)); break;
    case GameListColumn::Clear: m_centre.ClearData(this, url); break;
    default: break;
    }
}

void CGameSearchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int right = width();
    m_logo->setGeometry(6, 2, 166, 50);
    m_categories->setGeometry(177, 14, 100, 26);
    // The search box keeps a usable width; the list starts below the
    // search button wherever that goes.
    const int e = std::max(searchBoxRight(0, right - 111), 282 + kSearchBoxMinimum);
    m_search->setGeometry(282, 14, e - 282, 26);
    m_searchButton->setGeometry(e + 5, 16, 80, 22);
    // The list starts at 57 and leaves two pixels below it; a panel smaller than the margins gives
    // size 0, not a negative one.
    m_games.List().setGeometry(6, 57, std::max(right - 12, 0), std::max(height() - 59, 0));
}

void CGameSearchPanel::keyPressEvent(QKeyEvent* event)
{
    if (SwallowEnterAndEscape(event))
        return;
    QWidget::keyPressEvent(event);
}

CMyGamesPanel::CMyGamesPanel(IGameHost& centre, int browserWidth)
    : m_centre(centre),
      m_browserWidth(browserWidth),
      m_games(QString::fromUtf8("删除收藏"), QString::fromUtf8("删除"), this)
{
    paintPanelBackground(this);
    connect(&m_games.List(), &CStyledView::CellChosen, this, &CMyGamesPanel::onCell);
    connect(&m_games.List(), &CStyledView::CellDoubleClicked, this,
        [this](int row, int) { m_centre.PlayGame(m_games.Name(row), m_games.PageUrl(row)); });
}

// Looks the list up by its GBK name on each call. The list belongs to the centre's data; any other
// name gives null, which callers must check.
CPersonalGameList* CMyGamesPanel::shownList() const
{
    if (m_listName == Gbk("收藏游戏"))
        return &m_centre.Data().favourites;
    if (m_listName == Gbk("最近玩过"))
        return &m_centre.Data().recentlyPlayed;
    return nullptr;
}

// The name must be stored first, because shownList reads it. The model copies the entries, so the
// view does not follow later changes of the list until Fill runs again; an unknown name empties
// it.
void CMyGamesPanel::Fill(const std::string&, const std::string& listName)
{
    m_listName = listName;
    if (CPersonalGameList* list = shownList())
        m_games.Model().ShowEntries(list->Listing());
    else
        m_games.Model().ShowEntries({});
}

void CMyGamesPanel::onCell(int row, int column)
{
    if (row < 0)
        return;
    const std::string url = m_games.PageUrl(row);
    switch (static_cast<GameListColumn>(column)) {
    case GameListColumn::Play: m_centre.PlayGame(m_games.Name(row), url); break;
    case GameListColumn::Action: {
        CPersonalGameList* list = shownList();
        if (list != nullptr && list->RemoveGame(url) == CPersonalGameList::Removal::Removed) {
            // The model has its own copy of the entries, so the row is taken out there as well,
            // and only once the list has dropped the game.
            m_games.Model().RemoveRow(row);
            // On a failed save the row is not put back: the game is already gone from the list in
            // memory, and the user is told that it could not be written.
            if (!list->SaveGames()) {
                ShowNotice(this, Gbk("列表无法保存,请检查程序文件夹是否可写."));
                break;
            }
        }
        ShowNotice(this, Gbk("成功清除数据."));
        break;
    }
    // Clears the game's data only; its row stays in the list.
    case GameListColumn::Clear: m_centre.ClearData(this, url); break;
    default: break;
    }
}

void CMyGamesPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Leaves five pixels on each side: a panel of 400 by 300 gives a list of 390 by 290.
    m_games.List().setGeometry(5, 5, std::max(width() - 10, 0), std::max(height() - 10, 0));
}

void CMyGamesPanel::keyPressEvent(QKeyEvent* event)
{
    if (SwallowEnterAndEscape(event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace vantor
