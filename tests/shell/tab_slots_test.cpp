/*
 * Drives TabSlots without widgets, through fakes for its three partners: the pages, the buttons
 * and the owner. The fixture is itself the owner, so calls from the slots come back into it, where
 * they open a default page, delete a closed page or count a change. Pages write their refusals,
 * window destruction and deletion to one shared log, which lets tests check order, while the fake
 * buttons keep the last text and rectangle of each slot. TabSlots does not delete pages itself;
 * the owner does so on request, and the fixture's destructor deletes those still open.
 */
#include "shell/tab_slots.h"

#include <gtest/gtest.h>

#include <map>

using namespace vantor;

namespace {

struct Log {
    std::vector<std::string> events;
};

class FakePage final : public ITabPage {
public:
    FakePage(Log& log, std::string name, bool closable = true)
        : m_log(log), m_name(std::move(name)), m_closable(closable)
    {
    }
    // Writes to the log, so the log has to outlive every page.
    ~FakePage() override { m_log.events.push_back("delete " + m_name); }
    bool CanClose(bool tell) override
    {
        // The refusal is logged only when the caller wants the user told, which separates closing
        // one tab from closing all.
        if (!m_closable && tell)
            m_log.events.push_back("refused " + m_name);
        return m_closable;
    }
    bool WindowExists() const override { return true; }
    void DestroyWindow() override { m_log.events.push_back("destroy " + m_name); }

private:
    Log& m_log;
    std::string m_name;
    bool m_closable;
};

class FakeButtons final : public ITabButtons {
public:
    void SetButtonText(int slot, const std::string& caption) override { texts[slot] = caption; }
    void RepaintButton(int) override {}
    // Counts every call, so a layout pass that finds nothing to change can be recognised.
    // raisedSlot keeps the last raised slot and is not cleared by later calls.
    void PlaceButton(int slot, const Rect& rect, bool visible, bool raised) override
    {
        ++moves;
        rects[slot] = rect;
        shown[slot] = visible;
        if (raised)
            raisedSlot = slot;
    }
    std::map<int, std::string> texts;
    std::map<int, Rect> rects;
    std::map<int, bool> shown;
    int raisedSlot = -1;
    int moves = 0;
};

// A strip with a fake frame: the default page is a new tab named "default".
class TabSlotsTest : public ::testing::Test, public ITabOwner {
protected:
    // Called by the slots while a close is still running, when no tab would be left; it adds a tab
    // from inside that call.
    void OpenDefaultPage() override
    {
        log.events.push_back("default page");
        ASSERT_EQ(slots.AddTab("default", slots.Current() + 1, true, new FakePage(log, "default")), TabResult::Done);
    }
    void OnTabChanged() override { ++tabChanges; }
    void ReleasePage(ITabPage* page) override { delete page; }
    // The strip owns no page: what is still open is the test's.
    ~TabSlotsTest() override
    {
        // Done in the destructor's body, while the members still exist: slots is needed to find
        // the pages and log to take their last entries.
        for (int i = 0; i < slots.Count(); ++i)
            delete slots.PageAt(i);
    }

    // Puts the tab directly after the current one; -1, used while there is none, appends.
    void add(const std::string& name, bool activate = true, bool closable = true)
    {
        ASSERT_EQ(slots.AddTab(name, slots.Current() >= 0 ? slots.Current() + 1 : -1, activate,
                      new FakePage(log, name, closable)),
            TabResult::Done);
    }
    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < slots.Count(); ++i)
            out.push_back(slots.Slot(i).caption);
        return out;
    }

    Log log;
    FakeButtons buttons;
    // Declared after buttons, so the buttons it is given are already constructed.
    TabSlots slots {*this, buttons};
    int tabChanges = 0;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(TabSlotsTest, BackgroundTabsFollowTheCurrentOneInReverseOrder)
{
    add("main");
    // Both go in at slot 1, since main stays current: a first, then b, which pushes a to slot 2.
    add("a", false);
    add("b", false);
    EXPECT_EQ(captions(), (Names {"main", "b", "a"}));
    EXPECT_EQ(slots.Current(), 0);
    EXPECT_TRUE(slots.Slot(0).selected);
    EXPECT_FALSE(slots.Slot(1).selected);

    // With a, the last tab, current, the next position is 3, the end of the row.
    ASSERT_EQ(slots.SelectTab(2), TabResult::Done);
    add("c");
    EXPECT_EQ(captions(), (Names {"main", "b", "a", "c"})) << "appended after the last, current";
    EXPECT_EQ(slots.Current(), 3);
    EXPECT_EQ(buttons.texts[3], "c");
}

TEST_F(TabSlotsTest, TwoHundredTabsAtMost)
{
    for (int i = 0; i < 200; ++i)
        add("t" + std::to_string(i));
    // A refused page is not taken over, so the test has to delete it.
    FakePage* refused = new FakePage(log, "refused");
    EXPECT_EQ(slots.AddTab("x", -1, true, refused), TabResult::Refused);
    EXPECT_EQ(slots.Count(), 200);
    delete refused;
    EXPECT_EQ(slots.SelectTab(200), TabResult::Refused);
    EXPECT_EQ(slots.SelectTab(-1), TabResult::Refused);
    EXPECT_EQ(slots.SelectTab(199), TabResult::Done);
}

TEST_F(TabSlotsTest, ClosingSelectsTheTabToTheLeft)
{
    for (const char* name : {"A", "B", "C", "D"})
        add(name);
    ASSERT_EQ(slots.SelectTab(2), TabResult::Done);
    // C was current in slot 2, so B in slot 1 becomes current. The page's window is destroyed
    // before the page is deleted.
    EXPECT_EQ(slots.CloseTab(2, false), TabResult::Done);
    EXPECT_EQ(captions(), (Names {"A", "B", "D"}));
    EXPECT_EQ(slots.Current(), 1);
    EXPECT_EQ(log.events.back(), "delete C");
    EXPECT_EQ(log.events[log.events.size() - 2], "destroy C");

    ASSERT_EQ(slots.SelectTab(0), TabResult::Done);
    // The first tab has no left neighbour: the selection stays at slot 0, which B moves into.
    EXPECT_EQ(slots.CloseTab(0, false), TabResult::Done);
    EXPECT_EQ(captions(), (Names {"B", "D"}));
    EXPECT_EQ(slots.Current(), 0);
    EXPECT_EQ(slots.CloseTab(5, false), TabResult::Refused);
}

TEST_F(TabSlotsTest, ClosingTheOnlyTabOpensTheDefaultPage)
{
    add("only");
    EXPECT_EQ(slots.CloseTab(0, false), TabResult::Done);
    EXPECT_EQ(captions(), (Names {"default"}));
    EXPECT_EQ(slots.Current(), 0);
    EXPECT_TRUE(slots.Slot(0).selected);
}

TEST_F(TabSlotsTest, TheMainPageStays)
{
    add("main", true, false);
    for (const char* name : {"x", "y", "z"})
        add(name);
    EXPECT_EQ(slots.CloseTab(0, false), TabResult::Refused);
    EXPECT_EQ(log.events.back(), "refused main");
    EXPECT_EQ(slots.CloseAllTabs(), TabResult::Done);
    EXPECT_EQ(captions(), (Names {"main"}));
    EXPECT_EQ(slots.Current(), 0);
    // The single entry comes from the CloseTab call; CloseAllTabs asked the page without having
    // the user told.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "refused main"), 1) << "closing all says nothing";
}

TEST_F(TabSlotsTest, ClosingAllWithoutAMainPageLeavesTheDefaultPage)
{
    add("p");
    add("q");
    EXPECT_EQ(slots.CloseAllTabs(), TabResult::Done);
    EXPECT_EQ(captions(), (Names {"default"})) << "never left empty";
    EXPECT_EQ(slots.Current(), 0);
}

TEST_F(TabSlotsTest, LayoutOfAThousandPixelStrip)
{
    const Rect strip {0, 0, 1000, 30};
    struct Case {
        int tabs;
        int width;
        int newLeft;
    };
    // Five tabs of 170 end at 850, where the new page button starts. Six of 170 would need 1020,
    // so they shrink to 145 and end at 870; the button then ends at 905, short of the tab list at
    // 912. The cases go upwards because tabs are only added between them.
    for (const Case& c : {Case {5, 170, 850}, Case {6, 145, 870}}) {
        while (slots.Count() < c.tabs)
            add("t");
        slots.LayoutTabs(strip);
        for (int i = 0; i < c.tabs; ++i)
            EXPECT_EQ(buttons.rects[i], (Rect {i * c.width, 0, (i + 1) * c.width, 24})) << c.tabs << " tab " << i;
        EXPECT_EQ(buttons.rects[TabSlots::kNewPageSlot], (Rect {c.newLeft, 0, c.newLeft + 35, 24}));
    }
    EXPECT_EQ(buttons.rects[TabSlots::kMenuSlot], (Rect {940, 0, 1000, 24}));
    EXPECT_EQ(buttons.rects[TabSlots::kTabListSlot], (Rect {912, 0, 937, 24}));

    while (slots.Count() < 40)
        add("t");
    slots.LayoutTabs(strip);
    // Forty tabs do not fit even at 30 each. Slots 0 to 28 get 30 and end at 870, and the other
    // eleven get 5 each: 870 + 55 = 925, where the new page button starts.
    EXPECT_EQ(buttons.rects[28], (Rect {840, 0, 870, 24}));
    EXPECT_EQ(buttons.rects[29], (Rect {870, 0, 875, 24}));
    EXPECT_EQ(buttons.rects[39], (Rect {920, 0, 925, 24}));
    EXPECT_EQ(buttons.rects[TabSlots::kNewPageSlot], (Rect {925, 0, 960, 24}));
    EXPECT_FALSE(buttons.shown[40]);

    const int moves = buttons.moves;
    slots.LayoutTabs(strip);
    EXPECT_EQ(buttons.moves, moves) << "nothing moves when nothing changed";
}

TEST_F(TabSlotsTest, DraggingSwapsTwoTabs)
{
    for (const char* name : {"A", "B", "C", "D"})
        add(name);
    const Rect strip {0, 0, 1000, 30};
    slots.LayoutTabs(strip);
    // Sets the drag state directly, as no pointer is involved here. The layout call without a
    // rectangle then works on the strip given before.
    slots.Slot(0).dragging = true;
    slots.Slot(0).dragOffset = 400;
    slots.LayoutTabs();
    EXPECT_EQ(buttons.rects[0].left, 400) << "the dragged tab follows the pointer";
    EXPECT_EQ(buttons.raisedSlot, 0);

    const int changes = tabChanges;
    // Dropping exchanges the two tabs and does not insert: A and C change places while B stays.
    // The result is 1 for a swap and 0 for none, and the dragged tab is current afterwards,
    // although D was before.
    EXPECT_EQ(slots.DropTab(0, 400), 1); // over C (340 to 510)
    EXPECT_EQ(captions(), (Names {"C", "B", "A", "D"}));
    EXPECT_EQ(slots.Current(), 2);
    EXPECT_EQ(tabChanges, changes + 1);
    EXPECT_EQ(buttons.rects[0].left, 0) << "no displacement after the drop";

    // The tabs end at 680, so 990 counts as the last slot; in the same way -5 below counts as the
    // first.
    EXPECT_EQ(slots.DropTab(2, 990), 1) << "right of the last tab";
    EXPECT_EQ(captions(), (Names {"C", "B", "D", "A"}));
    EXPECT_EQ(slots.DropTab(3, 600), 0) << "over itself";
    EXPECT_EQ(slots.DropTab(1, -5), 1) << "left of the first tab";
    EXPECT_EQ(captions(), (Names {"B", "C", "D", "A"}));
}

TEST_F(TabSlotsTest, TabListShowsTheTabsWithTheCurrentChecked)
{
    add("one");
    add("two");
    add("a caption much longer than thirty-five bytes");
    ASSERT_EQ(slots.SelectTab(1), TabResult::Done);
    const auto items = slots.TabListItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].command, 1124);
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[2].checked);
    // The text is cut to 33 bytes and two dots, 35 in all.
    EXPECT_EQ(items[2].text, "a caption much longer than thirty..");
}

TEST(TabCaption, BudgetByWidthAndSelection)
{
    const std::string longCaption(40, 'x');
    // A selected tab has three bytes less room than others at the same width. The dots count
    // towards the budget: 17 + 2 = 19 and 20 + 2 = 22. At width 30 no letter of the caption is
    // left.
    EXPECT_EQ(TabCaptionText(longCaption, 170, true), std::string(17, 'x') + ".."); // 19 bytes
    EXPECT_EQ(TabCaptionText(longCaption, 170, false), std::string(20, 'x') + ".."); // 22 bytes
    EXPECT_EQ(TabCaptionText(longCaption, 30, false), "...");
    EXPECT_EQ(TabCaptionText("short", 170, true), "short");
}
