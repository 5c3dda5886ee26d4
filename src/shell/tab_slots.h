#pragma once

#include "shell/geometry.h"

#include <array>
#include <string>
#include <vector>

namespace vantor {

// A page as the tab strip sees it.
class ITabPage {
public:
    virtual ~ITabPage() = default;
    // Whether the page may close; with `tell`, a refusal is explained to the user.
    [[nodiscard]] virtual bool CanClose(bool tell) = 0;
    virtual bool WindowExists() const = 0;
    // Destroys the page's window and everything it hosts.
    virtual void DestroyWindow() = 0;
};

// What the strip asks of its owner, the main frame. The strip holds pages but
// never owns them: a page whose tab closed is handed back to the owner, and
// the pages still open go with whoever owns them (the frame's widgets).
class ITabOwner {
public:
    virtual ~ITabOwner() = default;
    virtual void OpenDefaultPage() = 0;
    virtual void OnTabChanged() = 0;
    // A page whose tab closed (its window already destroyed): the owner's to dispose of.
    virtual void ReleasePage(ITabPage* page) = 0;
};

// Where the slot buttons are drawn: the strip's widget side.
class ITabButtons {
public:
    virtual ~ITabButtons() = default;
    virtual void SetButtonText(int slot, const std::string& caption) = 0;
    virtual void RepaintButton(int slot) = 0;
    // Places a slot button; a dragged tab is raised above the others.
    virtual void PlaceButton(int slot, const Rect& rect, bool visible, bool raised) = 0;
};

enum TabKind : int { kNewPageButton = 1, kMenuButton = 2, kTabListButton = 3, kPageTab = 4 };

struct TabSlot {
    int kind = 0;
    std::string caption;
    ITabPage* page = nullptr;
    bool selected = false;
    bool hover = false;
    bool closeHover = false;
    // The pointer's drag of this slot's button.
    bool dragging = false;
    int dragOffset = 0;
};

struct TabListItem {
    std::string text;
    int command;
    bool checked;
};

// What a tab operation did. Refused: nothing changed (all 200 slots in use,
// no such tab, a page that may not close, the strip busy closing tabs, no
// view to open a page in). The numbers are the tab strip's own codes.
enum class TabResult : int { Done = 0, Refused = 1 };

// The tab strip's model: 203 fixed slots (200 page tabs, then the new-page,
// menu and tab-list buttons), the tab operations and the slot geometry. Holds
// the pages of its tabs; their owner disposes of them.
class TabSlots {
public:
    static constexpr int kMaxTabs = 200;
    static constexpr int kSlotCount = 203;
    static constexpr int kNewPageSlot = 200;
    static constexpr int kMenuSlot = 201;
    static constexpr int kTabListSlot = 202;
    static constexpr int kTabWidth = 170;
    static constexpr int kFirstTabCommand = 1124;

    TabSlots(ITabOwner& owner, ITabButtons& buttons);
    ~TabSlots();
    TabSlots(const TabSlots&) = delete;
    TabSlots& operator=(const TabSlots&) = delete;

    // Refused when all 200 slots are in use (the page is then not taken).
    [[nodiscard]] TabResult AddTab(const std::string& caption, int position, bool activate, ITabPage* page);
    [[nodiscard]] TabResult SelectTab(int index);
    // Refused when the page may not close (it told the user why) or there is no such tab.
    [[nodiscard]] TabResult CloseTab(int index, bool all);
    // Closes every page that may close; refused while tabs are being closed.
    [[nodiscard]] TabResult CloseAllTabs();
    // The index of the tab whose slot is `slot` after closing it, or -1.
    int CloseTabOfSlot(int slot);
    void SetTabText(int index, const std::string& caption);
    // Places every slot button in a strip whose client rectangle is `client`.
    void LayoutTabs(const Rect& client);
    // Re-lays out in the last client rectangle.
    void LayoutTabs() { LayoutTabs(m_client); }
    // Drops a dragged tab at strip x: true (1) when two tabs swapped places.
    [[nodiscard]] bool DropTab(int slot, int x);
    // The items of the tab list after its two fixed items and separator.
    std::vector<TabListItem> TabListItems() const;

    int Count() const { return m_count; }
    int Current() const { return m_current; }
    ITabPage* PageAt(int index) const;
    int IndexOfPage(const ITabPage* page) const;
    const TabSlot& Slot(int slot) const { return m_slots[static_cast<std::size_t>(slot)]; }
    TabSlot& Slot(int slot) { return m_slots[static_cast<std::size_t>(slot)]; }
    // The rectangle a slot button got at the last layout.
    const Rect& SlotRect(int slot) const { return m_rects[static_cast<std::size_t>(slot)]; }

private:
    void copySlot(int from, int to);
    void selectKept(int index);
    void destroyPage(ITabPage* page);

    ITabOwner& m_owner;
    ITabButtons& m_buttons;
    std::array<TabSlot, kSlotCount> m_slots;
    std::array<Rect, kSlotCount> m_rects {};
    std::array<bool, kSlotCount> m_placed {};
    int m_count = 0;
    int m_current = -1;
    Rect m_client;
    bool m_locked = false;
};

// Tab caption budget in bytes and the text a tab of width `w` shows.
std::string TabCaptionText(const std::string& caption, int width, bool selected);

} // namespace vantor
