// The tab strip's pointer handling, with pages that hold no browser.
#include "shell/ui/tab_strip.h"

#include <QtTest>

using namespace vantor;

namespace {

// Never refuses and has no window to destroy, so closing depends on the strip alone.
class FakePage final : public ITabPage {
public:
    bool CanClose(bool) override { return true; }
    bool WindowExists() const override { return true; }
    void DestroyWindow() override {}
};

// Counts the strip's calls and deletes released pages, which the strip itself does not do.
class Owner final : public ITabOwner {
public:
    void OpenDefaultPage() override { ++defaultPages; }
    void OnTabChanged() override { ++changes; }
    void ReleasePage(ITabPage* page) override { delete page; }
    int defaultPages = 0;
    int changes = 0;
};

} // namespace

class TabStripTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void clickSelectsAndDoubleClickCloses();
    void closeBoxClosesTheCurrentTab();
    void dragAndDropSwapsWithoutSelectingOnTheFinalClick();
    void paintsEverySlotKind();

private:
    std::unique_ptr<Owner> m_owner;
    std::unique_ptr<CTabStrip> m_strip;
    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_strip->Tabs().Count(); ++i)
            out.push_back(m_strip->Tabs().Slot(i).caption);
        return out;
    }
};

void TabStripTest::init()
{
    // The strip is given a reference to the owner, so the owner is made first and, in cleanup,
    // destroyed last.
    m_owner = std::make_unique<Owner>();
    m_strip = std::make_unique<CTabStrip>(*m_owner);
    m_strip->resize(1000, 29);
    m_strip->show();
    // Position -1 appends, so the order is A to D, with 170 pixels each in a strip of 1000.
    for (const char* name : {"A", "B", "C", "D"})
        QCOMPARE(m_strip->Tabs().AddTab(name, -1, true, new FakePage), TabResult::Done);
    // D was current after being added last. Neither AddTab nor SelectTab notifies the owner, so
    // its change count is still 0 when a test starts.
    QCOMPARE(m_strip->Tabs().SelectTab(0), TabResult::Done);
    QVERIFY(QTest::qWaitForWindowExposed(m_strip.get()));
}

void TabStripTest::cleanup()
{
    // The strip owns no page: what is still open is the test's.
    for (int i = 0; i < m_strip->Tabs().Count(); ++i)
        delete m_strip->Tabs().PageAt(i);
    m_strip.reset();
    m_owner.reset();
}

void TabStripTest::clickSelectsAndDoubleClickCloses()
{
    // Buttons belong to slots, not to tabs: slot 2 starts at 2 * 170 = 340 and shows C for now.
    CTabButton* c = m_strip->Button(2);
    QCOMPARE(c->geometry(), QRect(340, 0, 170, 24));
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(40, 12));
    QCOMPARE(m_strip->Tabs().Current(), 2);
    QCOMPARE(m_owner->changes, 1);
    QTest::mouseDClick(c, Qt::LeftButton, {}, QPoint(40, 12));
    QCOMPARE(captions(), (std::vector<std::string> {"A", "B", "D"}));
    QCOMPARE(m_strip->Tabs().Current(), 1);
    // After the close this button shows D. Ignoring clicks for a moment keeps the rest of the
    // double click from acting on D.
    QVERIFY(c->IgnoresClicks());
    QTRY_VERIFY(!c->IgnoresClicks()); // after 120 ms
}

void TabStripTest::closeBoxClosesTheCurrentTab()
{
    CTabButton* a = m_strip->Button(0);
    // The press alone closes the tab; no release is sent.
    QTest::mousePress(a, Qt::LeftButton, {}, a->CloseBox().center());
    QCOMPARE(captions(), (std::vector<std::string> {"B", "C", "D"}));
    // A tab that is not current has no close box.
    CTabButton* c = m_strip->Button(2);
    // B is current now and this button shows D, so pressing where its box would be closes nothing.
    QTest::mousePress(c, Qt::LeftButton, {}, c->CloseBox().center());
    QTest::mouseRelease(c, Qt::LeftButton, {}, c->CloseBox().center());
    QCOMPARE(m_strip->Tabs().Count(), 3);
}

void TabStripTest::dragAndDropSwapsWithoutSelectingOnTheFinalClick()
{
    CTabButton* a = m_strip->Button(0);
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(20, 12));
    // The move events are built by hand so that they carry the left button as held down. This
    // first one sets the point that distances are measured from: 25, not the 20 of the press.
    QMouseEvent start(QEvent::MouseMove, QPointF(25, 12), a->mapToGlobal(QPointF(25, 12)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(a, &start);
    // 33 - 25 = 8, within the limit of 10. Measured from the press it would be 13 and the tab
    // would move.
    QMouseEvent small(QEvent::MouseMove, QPointF(33, 12), a->mapToGlobal(QPointF(33, 12)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(a, &small);
    QCOMPARE(a->x(), 0); // within 10 pixels the tab stays put
    QMouseEvent far(QEvent::MouseMove, QPointF(425, 12), a->mapToGlobal(QPointF(425, 12)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(a, &far);
    // 425 - 25 = 400.
    QCOMPARE(a->x(), 400);
    // The button itself now lies at 400, so the pointer at 425 in the strip is 25 in the button's
    // own coordinates. The drop falls on C, which spans 340 to 510.
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(425 - 400, 12));
    QCOMPARE(captions(), (std::vector<std::string> {"C", "B", "A", "D"}));
    QCOMPARE(m_strip->Tabs().Current(), 2);
    // This is still the button of slot 0: it returns to its place and shows C, while A is current
    // in slot 2.
    QCOMPARE(a->x(), 0);
}

void TabStripTest::paintsEverySlotKind()
{
    const QImage shot = m_strip->grab().toImage();
    QCOMPARE(shot.size(), QSize(1000, 29));
    // Below the buttons the strip shows the theme background; above line 23 of
    // a free area the accent colour.
    QCOMPARE(shot.pixelColor(990, 27), QColor(225, 238, 243));
    // Four tabs end at 680 and the new page button at 715, while the tab list starts at 912, so
    // column 800 has no button.
    QCOMPARE(shot.pixelColor(800, 5), QColor(134, 183, 225));
    // The current tab opens onto the page: no line at its bottom, as other tabs have.
    QVERIFY(shot.pixelColor(80, 23) != QColor(112, 136, 158));
    QCOMPARE(shot.pixelColor(250, 23), QColor(112, 136, 158));
}

QTEST_MAIN(TabStripTest)
#include "tab_strip_test.moc"
