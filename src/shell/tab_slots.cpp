#include "shell/tab_slots.h"

#include "core/text_utils.h"

#include <algorithm>
#include <cmath>

namespace vantor {

TabSlots::TabSlots(ITabOwner& owner, ITabButtons& buttons) : m_owner(owner), m_buttons(buttons)
{
    // The three fixed buttons sit behind the 200 page slots. The tab operations stay below
    // kMaxTabs, so they never overwrite them.
    m_slots[kNewPageSlot] = {kNewPageButton, "new"};
    m_slots[kMenuSlot] = {kMenuButton, "menu"};
    m_slots[kTabListSlot] = {kTabListButton, "downlist"};
}

TabSlots::~TabSlots() = default;

ITabPage* TabSlots::PageAt(int index) const
{
    return index >= 0 && index < m_count ? m_slots[static_cast<std::size_t>(index)].page : nullptr;
}

int TabSlots::IndexOfPage(const ITabPage* page) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_slots[static_cast<std::size_t>(i)].page == page)
            return i;
    return -1;
}

// The drag fields are not copied: they belong to the button under the pointer, not to the tab that
// moves.
void TabSlots::copySlot(int from, int to)
{
    TabSlot& dst = Slot(to);
    const TabSlot& src = Slot(from);
    dst.kind = src.kind;
    dst.caption = src.caption;
    dst.page = src.page;
    dst.selected = src.selected;
    dst.hover = src.hover;
    dst.closeHover = src.closeHover;
    m_buttons.SetButtonText(to, dst.caption);
}

TabResult TabSlots::AddTab(const std::string& caption, int position, bool activate, ITabPage* page)
{
    if (m_count >= kMaxTabs)
        return TabResult::Refused;
    int select = 0;
    int at = m_count;
    // Copying starts at the last tab so that no slot is overwritten before it has been moved.
    // Inserting at 2 among 4 tabs copies 3 to 4, then 2 to 3. Any position outside the existing
    // tabs, such as -1, appends instead.
    if (position >= 0 && position < m_count) {
        for (int i = m_count - 1; i >= position; --i)
            copySlot(i, i + 1);
        at = position;
        select = activate ? position : position - 1;
    } else {
        select = activate ? m_count : m_count - 1;
    }
    TabSlot& slot = Slot(at);
    slot = TabSlot {kPageTab, caption, page};
    m_buttons.SetButtonText(at, caption);
    // The count must grow before SelectTab, which refuses an index that is not below it.
    ++m_count;
    // A tab added in the background before the first selects nothing new.
    [[maybe_unused]] const TabResult selected = SelectTab(select);
    LayoutTabs();
    return TabResult::Done;
}

TabResult TabSlots::SelectTab(int index)
{
    if (index < 0 || index >= m_count)
        return TabResult::Refused;
    m_current = index;
    // The loop visits all tabs rather than just the old and new one, since copySlot carries
    // selected flags along and can leave them on the wrong slot.
    for (int i = 0; i < m_count; ++i) {
        // Only a tab whose look changes is painted again.
        const bool selected = i == index;
        if (Slot(i).selected != selected) {
            Slot(i).selected = selected;
            m_buttons.RepaintButton(i);
        }
    }
    return TabResult::Done;
}

void TabSlots::destroyPage(ITabPage* page)
{
    if (page == nullptr)
        return;
    // The window may already be gone, but the page still has to go back to the owner, which
    // expects it without a window.
    if (page->WindowExists())
        page->DestroyWindow();
    m_owner.ReleasePage(page);
}

TabResult TabSlots::CloseTab(int index, bool all)
{
    if (all)
        return CloseAllTabs();
    if (index < 0 || index >= m_count || m_locked)
        return TabResult::Refused;
    ITabPage* page = Slot(index).page;
    // The page is asked before anything changes, so a refusal leaves the strip as it was.
    if (page == nullptr || !page->WindowExists() || !page->CanClose(true))
        return TabResult::Refused;
    m_locked = true;
    for (int i = index; i < m_count - 1; ++i)
        copySlot(i + 1, i);
    --m_count;
    Slot(m_count) = TabSlot {};
    if (m_count == 0)
        m_owner.OpenDefaultPage();
    // The selection steps one to the left and stays within the tabs: with five tabs, closing the
    // current tab 3 gives min(2, 3) = 2, and closing the current tab 0 gives max(-1, 0) = 0.
    m_current = std::max(std::min(m_current - 1, m_count - 1), 0);
    selectKept(m_current);
    m_locked = false;
    LayoutTabs();
    m_owner.OnTabChanged();
    // The page goes last, when no slot refers to it and the owner has been told of the new current
    // tab. The pointer was taken before the shift, which overwrites the slot.
    destroyPage(page);
    return TabResult::Done;
}

void TabSlots::selectKept(int index)
{
    // After a close there is always a tab (the default page replaces the last).
    if (SelectTab(index) == TabResult::Refused)
        m_current = -1;
}

TabResult TabSlots::CloseAllTabs()
{
    if (m_locked)
        return TabResult::Refused;
    m_locked = true;
    int kept = 0;
    const int count = m_count;
    // Tabs that stay are packed to the front in their old order. If only the second of four pages
    // refuses, it moves to slot 0 and the count becomes 1. A tab without a page is kept too.
    for (int i = 0; i < count; ++i) {
        ITabPage* page = Slot(i).page;
        if (page != nullptr && page->CanClose(false)) {
            destroyPage(page);
            continue;
        }
        if (kept != i)
            copySlot(i, kept);
        ++kept;
    }
    for (int i = kept; i < count; ++i)
        Slot(i) = TabSlot {};
    m_count = kept;
    m_current = m_count > 0 ? 0 : -1;
    if (m_count == 0) {
        m_locked = false; // the default page is added through AddTab
        m_owner.OpenDefaultPage();
        m_locked = true;
    }
    selectKept(0);
    LayoutTabs();
    m_owner.OnTabChanged();
    m_locked = false;
    return TabResult::Done;
}

int TabSlots::CloseTabOfSlot(int slot)
{
    if (slot < 0 || slot >= m_count)
        return -1;
    // A page that may not close has told the user why; its index is given either way.
    [[maybe_unused]] const TabResult closed = CloseTab(slot, false);
    return slot;
}

void TabSlots::SetTabText(int index, const std::string& caption)
{
    if (index < 0 || index >= m_count)
        return;
    Slot(index).caption = caption;
    m_buttons.SetButtonText(index, caption);
}

void TabSlots::LayoutTabs(const Rect& r)
{
    m_client = r;
    const int top = r.top;
    const auto place = [&](int slot, const Rect& rect, bool visible, bool raised) {
        const std::size_t s = static_cast<std::size_t>(slot);
        // A raised button is placed again even at the same rectangle, so that it stays above its
        // neighbours.
        if (m_placed[s] && m_rects[s] == rect && !raised && visible)
            return; // moved only when its rectangle changes
        m_rects[s] = rect;
        m_placed[s] = visible;
        m_buttons.PlaceButton(slot, rect, visible, raised);
    };
    place(kMenuSlot, {r.right - 60, top, r.right, top + 24}, true, false);
    place(kTabListSlot, {r.right - 88, top, r.right - 63, top + 24}, true, false);

    const int limit = (r.right - 88) - 41;
    const int available = limit - r.left;
    const long long needed = static_cast<long long>(kTabWidth) * m_count;
    int width = kTabWidth;
    // Tabs shrink evenly once they no longer fit. In a strip from 0 to 1000 the limit is 871; six
    // tabs need 1020, so each gets 145 pixels. The floor of 1 keeps the scale positive in a very
    // narrow strip.
    if (available < needed) {
        const double scale = static_cast<double>(std::max(available, 1)) / static_cast<double>(needed);
        width = std::max(30, static_cast<int>(scale * kTabWidth));
    }
    int x = r.left;
    for (int i = 0; i < m_count; ++i) {
        // At the minimum width of 30 the tabs may still pass the limit; those that would are cut
        // to 5 pixels.
        const int w = x + width > limit ? 5 : width;
        const TabSlot& slot = Slot(i);
        const int shift = slot.dragging ? slot.dragOffset : 0;
        place(i, {x + shift, top, x + shift + w, top + 24}, true, slot.dragging && shift != 0);
        x += w;
    }
    place(kNewPageSlot, {x, top, x + 35, top + 24}, true, false);
    for (int i = m_count; i < kMaxTabs; ++i) {
        // A freed slot is hidden once and its record cleared, so later layouts skip it.
        if (m_placed[static_cast<std::size_t>(i)] || m_rects[static_cast<std::size_t>(i)] != Rect {}) {
            m_rects[static_cast<std::size_t>(i)] = {};
            m_placed[static_cast<std::size_t>(i)] = false;
            m_buttons.PlaceButton(i, {}, false, false);
        }
    }
}

bool TabSlots::DropTab(int slot, int x)
{
    if (m_count < 2) {
        LayoutTabs();
        return false;
    }
    const int source = slot >= 0 && slot < m_count ? slot : -1;
    // Where the tabs stand without any drag displacement.
    for (int i = 0; i < m_count; ++i) {
        Slot(i).dragging = false;
        Slot(i).dragOffset = 0;
    }
    LayoutTabs();
    int target = -1;
    if (x < SlotRect(0).left) {
        target = 0;
    } else if (x >= SlotRect(m_count - 1).right) {
        target = m_count - 1;
    } else {
        for (int i = 0; i < m_count && target < 0; ++i)
            if (i != source && SlotRect(i).left <= x && x <= SlotRect(i).right)
                target = i;
    }
    if (source == -1 || target == -1 || source == target) {
        LayoutTabs();
        return false;
    }
    std::swap(Slot(source).caption, Slot(target).caption);
    std::swap(Slot(source).page, Slot(target).page);
    m_buttons.SetButtonText(source, Slot(source).caption);
    m_buttons.SetButtonText(target, Slot(target).caption);
    selectKept(target); // a tab that was just found
    m_owner.OnTabChanged();
    LayoutTabs();
    return true;
}

std::vector<TabListItem> TabSlots::TabListItems() const
{
    std::vector<TabListItem> items;
    // The command encodes the index, so tab 3 gets 1127 and subtracting kFirstTabCommand gives the
    // tab back.
    for (int i = 0; i < m_count; ++i)
        items.push_back({CutBytesWithDots(Slot(i).caption, 35), kFirstTabCommand + i, i == m_current});
    return items;
}

std::string TabCaptionText(const std::string& caption, int width, bool selected)
{
    // Reckons 7 pixels a byte after a fixed margin: at width 170 a selected tab gets 19 bytes and
    // another 22. A budget of 2 or less, as at width 30, shows only the dots.
    const int budget = selected ? (width - 35) / 7 : (width - 16) / 7;
    return budget > 2 ? CutBytesWithDots(caption, budget) : std::string("...");
}

} // namespace vantor
