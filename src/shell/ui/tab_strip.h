#pragma once

#include "shell/commands.h"
#include "shell/tab_slots.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QMenu;
class QTimer;

namespace vantor {

class CTabStrip;

// One of the strip's 203 slot buttons; it stays with its slot. The
// new-page, menu and tab-list buttons take the keyboard focus, and of the
// page tabs the current one: Left and Right choose the tab beside it, Space
// and Enter press a button.
class CTabButton final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTabButton)

public:
    CTabButton(CTabStrip& strip, int slot, QWidget* parent);

    int SlotIndex() const { return m_slot; }
    bool IgnoresClicks() const { return m_ignoreClicks; }
    // The close box of the current tab, in button coordinates.
    QRect CloseBox() const { return QRect(width() - 24, 5, 19, 18); }
    void ClearDrag();
    void Render(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TabSlot& slot() const;
    void trackHover(const QPoint& pos);
    void hoverTick();
    void ignoreClicksBriefly();

    CTabStrip& m_strip;
    int m_slot;
    bool m_ignoreClicks = false;
    bool m_pressed = false;
    QPoint m_dragStart;
    QTimer* m_hoverTimer;
    QTimer* m_ignoreTimer;
};

// The strip of page tabs with its new-page, menu and tab-list buttons.
class CTabStrip final : public QWidget, public ITabButtons {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTabStrip)

public:
    CTabStrip(ITabOwner& owner, QWidget* parent = nullptr);
    ~CTabStrip() override;

    TabSlots& Tabs() { return *m_tabs; }
    CTabButton* Button(int slot) const { return m_buttons[static_cast<std::size_t>(slot)]; }
    // Shows the tab list under the menu button; returns when the user chose.
    void ShowTabList();
    // The popup anchor below the menu button, right-aligned to it (global).
    QPoint MenuAnchor(int menuWidth) const;
    // Called for the menu button (menu 128) and for menu commands.
    void SetMenuHandler(std::function<void()> showMenu) { m_showMenu = std::move(showMenu); }
    void SetCommandHandler(std::function<void(vantor::Command)> command) { m_command = std::move(command); }
    // The tab list menu as last shown (for tests).
    QMenu* TabListMenu() const { return m_tabList; }

    // ITabButtons
    void SetButtonText(int slot, const std::string& caption) override;
    void RepaintButton(int slot) override;
    void PlaceButton(int slot, const Rect& rect, bool visible, bool raised) override;

    void ClickSlot(int slot);
    void Command(int id);
    // Makes the tab `step` places from the current one current, and gives
    // its button the focus.
    void StepTab(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateFocusPolicy(int slot);

    ITabOwner& m_owner;
    std::unique_ptr<TabSlots> m_tabs;
    std::array<CTabButton*, TabSlots::kSlotCount> m_buttons {};
    QMenu* m_tabList;
    std::function<void()> m_showMenu;
    std::function<void(vantor::Command)> m_command;
};

} // namespace vantor
