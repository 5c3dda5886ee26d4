/*
 * Draws the strip of page tabs with its fixed buttons and turns mouse and key input into calls on
 * TabSlots and the owner. A CTabButton keeps its slot number and reads kind, selection, hover and
 * drag state from TabSlots, so both sides work on the same data. A press arms the button, moves
 * with the button held drag a tab, and the release drops it or ends in CTabStrip::ClickSlot. When
 * a tab is selected through the strip, the owner hears of it by OnTabChanged, and only if
 * SelectTab reports Done. PlaceButton, RepaintButton and SetButtonText carry layout, state and
 * captions back to the widgets.
 */
#include "shell/ui/tab_strip.h"

#include "core/theme.h"
#include "gui/focus_frame.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"
#include "shell/ui/bitmaps.h"

#include <QAction>
#include <QBitmap>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace vantor {

namespace {

const QColor kLine(112, 136, 158);

// The six 8-pixel tab edges of bitmap 145, the accent colour transparent.
const QPixmap& tabEdges()
{
    // Built on the first call and then kept: a QPixmap needs a running QGuiApplication, so it
    // cannot be made during static initialisation.
    static const QPixmap edges = [] {
        QPixmap p = LoadBitmap(145);
        if (!p.isNull())
            p.setMask(p.createMaskFromColor(QColor(134, 183, 225), Qt::MaskInColor));
        return p;
    }();
    return edges;
}

} // namespace

CTabButton::CTabButton(CTabStrip& strip, int slot, QWidget* parent)
    : QWidget(parent), m_strip(strip), m_slot(slot), m_hoverTimer(new QTimer(this)), m_ignoreTimer(new QTimer(this))
{
    setMouseTracking(true);
    // Qt does not clear the background first, so every paint must cover the whole button; Render
    // fills it with the accent colour before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_hoverTimer->setInterval(100);
    connect(m_hoverTimer, &QTimer::timeout, this, &CTabButton::hoverTick);
    m_ignoreTimer->setSingleShot(true);
    m_ignoreTimer->setInterval(120);
    connect(m_ignoreTimer, &QTimer::timeout, this, [this] { m_ignoreClicks = false; });
}

// Looked up afresh on each use; what is written through the reference, such as hover or
// dragOffset, is the state TabSlots itself holds.
TabSlot& CTabButton::slot() const { return m_strip.Tabs().Slot(m_slot); }

void CTabButton::ClearDrag()
{
    slot().dragging = false;
    slot().dragOffset = 0;
}

// For 120 ms no drag starts or moves on and no release counts as a click on this button; another
// call starts the time again.
void CTabButton::ignoreClicksBriefly()
{
    m_ignoreClicks = true;
    m_ignoreTimer->start();
}

void CTabButton::paintEvent(QPaintEvent*)
{
    // Painted off screen and copied in one step, so dragging does not flicker.
    QPixmap buffer(size());
    {
        // The inner block ends this painter before the buffer is copied to the widget.
        QPainter p(&buffer);
        Render(p);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CTabButton::Render(QPainter& p)
{
    const QRect c = rect();
    const int w = c.width();
    p.fillRect(c, MakeColor(theme::kAccent));
    const TabSlot& s = slot();
    // The table needs these kinds to be 1 to 3 in a row. Kind 2 under the pointer gives row 1,
    // column 1, bitmap 218.
    if (s.kind >= kNewPageButton && s.kind <= kTabListButton) {
        static const int bitmaps[3][2] = {{217, 216}, {219, 218}, {146, 147}};
        p.drawPixmap(0, 0, LoadBitmap(bitmaps[s.kind - 1][s.hover ? 1 : 0]));
        p.setPen(kLine);
        p.drawLine(c.left(), c.top() + 23, c.right(), c.top() + 23);
        if (hasFocus())
            DrawFocusRectangle(p, c.adjusted(0, 0, 0, -5));
        return;
    }
    if (s.kind != kPageTab)
        return;
    const bool selected = s.selected;
    // One index for all the tables: 0 selected, 1 hovered, 2 neither. A hovered tab takes middle
    // 207, icon 220 and edge 4, so its left edge is copied from x = 32 and its right edge from x =
    // 40.
    const int look = selected ? 0 : (s.hover ? 1 : 2);
    static const int middles[3] = {189, 207, 215};
    static const int icons[3] = {208, 220, 221};
    static const int leftEdges[3] = {0, 4, 2};
    static const QColor inks[3] = {QColor(33, 33, 33), QColor(32, 32, 32), QColor(0, 0, 0)};
    // The middle fills what the two 8-pixel edges leave: at w = 100 it is 84 wide from x = 8, and
    // the right edge starts at 92. Below 16 the width is held at 0.
    p.drawPixmap(QRect(c.left() + 8, c.top(), std::max(w - 16, 0), 27), LoadBitmap(middles[look]),
        QRect(0, 0, std::max(w - 16, 0), 27));
    const QPixmap& edges = tabEdges();
    p.drawPixmap(c.left(), c.top(), edges, leftEdges[look] * 8, 0, 8, 29);
    p.drawPixmap(c.right() + 1 - 8, c.top(), edges, (leftEdges[look] + 1) * 8, 0, 8, 29);
    if (selected)
        p.drawPixmap(c.right() + 1 - 24, 5, LoadBitmap(s.closeHover ? 222 : 223));
    p.drawPixmap(c.left() + 4, c.top() + 7, LoadBitmap(icons[look]));
    p.setFont(MakeFont(selected ? theme::kSkinBoldFont : theme::kSkinFont));
    p.setPen(inks[look]);
    const QString caption = FromGbk(TabCaptionText(s.caption, w, selected));
    // A QPoint gives drawText the baseline, so the ascent is added to put the top of the text 8
    // pixels down.
    p.drawText(QPoint(c.left() + 24, c.top() + 8 + p.fontMetrics().ascent()), caption);
    // The other tabs carry on the strip's line at row 23; the selected one leaves it out and so
    // looks open to the page below.
    if (!selected) {
        p.setPen(kLine);
        p.drawLine(c.left() + 1, c.top() + 23, c.right(), c.top() + 23);
    }
    // Stays clear of the icon and the close picture: at w = 120 it covers x = 20 to 93, and the
    // close picture starts at 96.
    if (hasFocus())
        DrawFocusRectangle(p, QRect(c.left() + 20, c.top() + 2, std::max(w - 46, 8), 23));
}

void CTabButton::keyPressEvent(QKeyEvent* event)
{
    const TabSlot& s = slot();
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A page tab swallows these keys without acting: the one that is a Tab stop is already the
        // selected one.
        if (s.kind != kPageTab)
            m_strip.ClickSlot(m_slot);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (s.kind == kPageTab) {
            m_strip.StepTab(event->key() == Qt::Key_Left ? -1 : 1);
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void CTabButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CTabButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CTabButton::trackHover(const QPoint& pos)
{
    TabSlot& s = slot();
    const bool closeHover = s.kind == kPageTab && s.selected && CloseBox().contains(pos);
    if (!s.hover || s.closeHover != closeHover) {
        s.hover = true;
        s.closeHover = closeHover;
        update();
    }
    // Not restarted while it runs, or a steady stream of moves would keep putting off the tick.
    if (!m_hoverTimer->isActive())
        m_hoverTimer->start();
}

// Ends the hover once the pointer is outside. While it is inside, the close box is tested again,
// so its look is also right when the tab moves or becomes selected under a resting pointer.
void CTabButton::hoverTick()
{
    TabSlot& s = slot();
    const QPoint pos = mapFromGlobal(QCursor::pos());
    if (!rect().contains(pos)) {
        m_hoverTimer->stop();
        s.hover = false;
        s.closeHover = false;
        update();
        return;
    }
    const bool closeHover = s.kind == kPageTab && s.selected && CloseBox().contains(pos);
    if (closeHover != s.closeHover) {
        s.closeHover = closeHover;
        update();
    }
}

void CTabButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const TabSlot& s = slot();
    // Only the selected tab has a close box; on another tab a press at that place is an ordinary
    // one. Closing happens on the press, and m_pressed stays unset, so the release that follows is
    // no click.
    if (s.kind == kPageTab && s.selected && CloseBox().contains(event->position().toPoint())) {
        mouseDoubleClickEvent(event); // the close box closes like a double-click
        return;
    }
    m_pressed = true;
}

void CTabButton::mouseMoveEvent(QMouseEvent* event)
{
    TabSlot& s = slot();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (!leftHeld || s.kind != kPageTab) {
        trackHover(event->position().toPoint());
        return;
    }
    if (m_ignoreClicks || !m_pressed)
        return;
    const QPoint global = event->globalPosition().toPoint();
    // The first move with the button held only records the start. Global positions keep the
    // measured distance right even when the button itself moves during the drag.
    if (!s.dragging) {
        s.dragging = true;
        s.dragOffset = 0;
        m_dragStart = global;
        return;
    }
    const int dx = global.x() - m_dragStart.x();
    // Small movements do not shift the tab: a dx of 10 changes nothing, a dx of 11 sets the offset
    // to 11 and lays the tabs out again.
    if (std::abs(dx) > 10) {
        s.dragOffset = dx;
        m_strip.Tabs().LayoutTabs();
    }
}

void CTabButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    for (int i = 0; i < TabSlots::kMaxTabs; ++i)
        if (i != m_slot)
            m_strip.Button(i)->ClearDrag();
    if (slot().dragging) {
        ClearDrag();
        const int x = m_strip.mapFromGlobal(event->globalPosition().toPoint()).x();
        // Only a drop that DropTab accepts suppresses the click. After a refused one, such as a
        // slight slip of the hand, the release can still select the tab below.
        if (m_strip.Tabs().DropTab(m_slot, x))
            ignoreClicksBriefly();
    }
    // The normal course of a release over the button: a click.
    if (wasPressed && rect().contains(event->position().toPoint()) && !m_ignoreClicks)
        m_strip.ClickSlot(m_slot);
}

void CTabButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    ignoreClicksBriefly();
    m_strip.Tabs().CloseTabOfSlot(m_slot);
}

CTabStrip::CTabStrip(ITabOwner& owner, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_tabList(new QMenu(QString::fromUtf8("tab button downlist下拉列表"), this))
{
    m_tabs = std::make_unique<TabSlots>(owner, *this);
    setWindowTitle(QStringLiteral("tab"));
    for (int i = 0; i < TabSlots::kSlotCount; ++i) {
        // The index is the slot number for good, and the strip owns the button as its parent. It
        // stays hidden and empty until PlaceButton gives it a place.
        auto* button = new CTabButton(*this, i, this);
        button->setWindowTitle(QStringLiteral("button_item"));
        if (i == TabSlots::kNewPageSlot)
            button->setAccessibleName(QString::fromUtf8("新建页面"));
        else if (i == TabSlots::kMenuSlot)
            button->setAccessibleName(QString::fromUtf8("主菜单"));
        else if (i == TabSlots::kTabListSlot)
            button->setAccessibleName(QString::fromUtf8("页面列表"));
        button->setGeometry(0, 0, 0, 0);
        button->hide();
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
}

// Members go before the child widgets, which the QWidget base deletes, so a button must not read
// its slot while it is being destroyed.
CTabStrip::~CTabStrip() = default;

// The caption arrives in GBK. The title and the accessible name are set here, but Render draws the
// caption held in the slot.
void CTabStrip::SetButtonText(int slot, const std::string& caption)
{
    Button(slot)->setWindowTitle(FromGbk(caption));
    Button(slot)->setAccessibleName(FromGbk(caption));
    Button(slot)->update();
}

void CTabStrip::RepaintButton(int slot)
{
    // The selection may have changed, and with it which tab is a stop of the Tab key.
    updateFocusPolicy(slot);
    Button(slot)->update();
}

void CTabStrip::updateFocusPolicy(int slot)
{
    // Of the page tabs only the current one is a stop of the Tab key.
    CTabButton* button = Button(slot);
    const TabSlot& s = m_tabs->Slot(slot);
    // isVisibleTo ignores whether the strip itself is shown, so the policy also comes out right
    // before the window appears. Kind 0 is never a stop.
    const bool stop = button->isVisibleTo(this) && (s.kind == kPageTab ? s.selected : s.kind != 0);
    button->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
}

void CTabStrip::PlaceButton(int slot, const Rect& r, bool visible, bool raised)
{
    CTabButton* button = Button(slot);
    const QRect rect(r.left, r.top, r.Width(), r.Height());
    if (button->geometry() != rect)
        button->setGeometry(rect);
    button->setVisible(visible);
    // Must follow setVisible, because the policy depends on the visibility.
    updateFocusPolicy(slot);
    // A raised button covers the neighbours it overlaps; other page tabs go to the back, and the
    // fixed buttons keep their place in the stack.
    if (raised)
        button->raise();
    else if (slot < TabSlots::kMaxTabs)
        button->lower();
}

void CTabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_tabs->LayoutTabs({0, 0, width(), height()});
}

void CTabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), MakeColor(theme::kAccent));
    p.fillRect(QRect(0, 23, width(), height() - 23), MakeColor(theme::kBackground));
    p.setPen(kLine);
    p.drawLine(0, 23, width(), 23);
}

// Lines up the right edges of menu and menu button: for a button at x = 700, 24 wide, and a menu
// of 150, x is 724 - 150 = 574. The tab list opens here too.
QPoint CTabStrip::MenuAnchor(int menuWidth) const
{
    const QRect menuButton = Button(TabSlots::kMenuSlot)->geometry();
    return mapToGlobal(QPoint(menuButton.right() + 1 - menuWidth, menuButton.bottom() + 1));
}

void CTabStrip::ClickSlot(int slot)
{
    switch (m_tabs->Slot(slot).kind) {
    case kPageTab:
        if (m_tabs->SelectTab(slot) == TabResult::Done)
            m_owner.OnTabChanged();
        break;
    case kNewPageButton: m_owner.OpenDefaultPage(); break;
    case kMenuButton:
        if (m_showMenu)
            m_showMenu();
        break;
    case kTabListButton: ShowTabList(); break;
    default: break;
    }
}

void CTabStrip::StepTab(int step)
{
    const int to = m_tabs->Current() + step;
    // Stops at the ends instead of going round: with three tabs and the last one current, a step
    // of 1 gives 3 and is refused.
    if (to < 0 || to >= m_tabs->Count() || m_tabs->SelectTab(to) != TabResult::Done)
        return;
    m_owner.OnTabChanged();
    // Comes after OnTabChanged, so the focus ends on the new tab whatever the owner did with it,
    // and the arrow keys go on working.
    Button(to)->setFocus(Qt::TabFocusReason);
}

void CTabStrip::Command(int id)
{
    // Ids counted from kFirstTabCommand select a tab: kFirstTabCommand + 2 means slot 2. Ids
    // outside the range go to m_command, if one is set.
    if (id >= TabSlots::kFirstTabCommand && id <= TabSlots::kFirstTabCommand + TabSlots::kMaxTabs) {
        if (m_tabs->SelectTab(id - TabSlots::kFirstTabCommand) == TabResult::Done)
            m_owner.OnTabChanged();
        return;
    }
    if (m_command)
        m_command(static_cast<vantor::Command>(id));
}

// The menu is filled anew each time, so it shows the tabs as they are now; clear() also deletes
// the actions of the last showing.
void CTabStrip::ShowTabList()
{
    m_tabList->clear();
    QAction* closeCurrent = m_tabList->addAction(QString::fromUtf8("关闭当前页"));
    closeCurrent->setData(static_cast<int>(vantor::Command::CloseCurrentTab));
    QAction* closeAll = m_tabList->addAction(QString::fromUtf8("关闭所有页"));
    closeAll->setData(static_cast<int>(vantor::Command::CloseAllTabs));
    m_tabList->addSeparator();
    for (const TabListItem& item : m_tabs->TabListItems()) {
        QAction* action = m_tabList->addAction(FromGbk(item.text));
        action->setData(item.command);
        // Comes before setChecked, as only a checkable action can be checked.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    // The width is asked for after all the items are in, since the anchor depends on it. exec
    // waits for the choice and returns null when the menu is dismissed.
    const QAction* chosen = m_tabList->exec(MenuAnchor(m_tabList->sizeHint().width()));
    if (chosen != nullptr)
        Command(chosen->data().toInt());
}

} // namespace vantor
