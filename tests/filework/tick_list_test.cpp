#include "core/charsets.h"
#include "filework/ui/tick_list.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"
#include "support/pixels.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

using namespace vantor;

class TickListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsMarksAndColours();
    void clicksToggleAndNameThePath();
    void headerClicksKeepTheOrder();
    void bigListsFillTickAndInvert();
    void longPathsKeepTheirFileName();
};

namespace {

// Name, size and time all rise with the index: row 2 is /data/file2 with size 20 and time
// 1000000002. Names start again at 0 on each call, so rows of several calls share paths.
std::vector<ListedEntry> someRows(int n)
{
    std::vector<ListedEntry> rows;
    for (int i = 0; i < n; ++i) {
        ListedEntry e {NativePath("/data/file" + std::to_string(i)), 6, {}};
        e.status.size = i * 10;
        e.status.modified = 1'000'000'000 + i;
        rows.push_back(std::move(e));
    }
    return rows;
}

} // namespace

void TickListTest::drawsMarksAndColours()
{
    CTickList list;
    list.resize(500, 200);
    list.Model().AppendRows(someRows(3));
    // One row is ticked and another selected, so the mark and the selection colour are checked
    // apart from each other.
    list.Model().ToggleRow(1);
    list.selectRow(2);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.rowHeight(0), CTickList::kRowHeight);
    QCOMPARE(list.Model().data(list.Model().index(1, 0), Qt::DisplayRole).toString(), QString::fromUtf8("己选中  "));
    const QImage shot = list.viewport()->grab().toImage();
    const int h = CTickList::kRowHeight;
    // The selected row is blue, the others white; each row ends in the line colour.
    QCOMPARE(shot.pixelColor(300, 2 * h + 8), QColor(51, 102, 153));
    QCOMPARE(shot.pixelColor(300, 8), QColor(Qt::white));
    // h - 1 is the last pixel line of row 0, so the separating line lies inside the row's own
    // height.
    QCOMPARE(shot.pixelColor(300, h - 1), QColor(48, 96, 144));
    QCOMPARE(shot.pixelColor(59, 8), QColor(48, 96, 144)); // the right edge of column 0
    // The tick box: 13 x 13 two pixels in, a mark inside only on the ticked row.
    const QColor tick(0, 128, 0);
    QCOMPARE(test::CountColour(shot, QRect(2, 2, 13, 13), tick), 0);
    // Only a lower bound is asked for, which leaves the exact shape of the mark open.
    QVERIFY(test::CountColour(shot, QRect(2, h + 2, 13, 13), tick) > 3);
}

void TickListTest::clicksToggleAndNameThePath()
{
    CTickList list;
    list.resize(500, 200);
    list.Model().AppendRows(someRows(3));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy named(&list, &CTickList::PathChosen);
    const int h = CTickList::kRowHeight;
    list.ClickAt(QPoint(20, h + 5)); // the mark of the second row
    QVERIFY(list.Model().IsTicked(1));
    QCOMPARE(named.count(), 1);
    QCOMPARE(named.takeFirst().at(0).toString(), QStringLiteral("/data/file1"));
    // x = 270 lies outside the mark column, so the row is named but not toggled.
    list.ClickAt(QPoint(270, 5)); // the size of the first row: the path only
    QVERIFY(!list.Model().IsTicked(0));
    // takeFirst() emptied the spy, so 1 means one new signal since then.
    QCOMPARE(named.count(), 1);
    list.ClickAt(QPoint(20, 10 * h)); // beside every row: nothing
    QCOMPARE(named.count(), 1);
    QCOMPARE(list.Model().CountTicked(), 1);
    // The same spot as the first click, this time through Qt's own events. It must toggle exactly
    // once, as a second toggle would leave the row ticked.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, h + 5));
    QVERIFY2(!list.Model().IsTicked(1), "a real click swaps it back");
}

void TickListTest::headerClicksKeepTheOrder()
{
    CTickList list;
    std::vector<ListedEntry> rows = someRows(3);
    // The rows go in as file2, file1, file0, so an ascending sort by name, size or time would move
    // them.
    std::reverse(rows.begin(), rows.end());
    list.Model().AppendRows(rows);
    list.show();
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(list.horizontalHeader()->sectionViewportPosition(1) + 10, 5));
    QCOMPARE(list.Model().Row(0).entry.path.Bytes(), std::string("/data/file2"));
    QCOMPARE(list.Model().Row(2).entry.path.Bytes(), std::string("/data/file0"));
}

void TickListTest::bigListsFillTickAndInvert()
{
    CTickList list;
    list.resize(500, 300);
    list.show();
    // Ten batches with the same 10'000 names: a path occurs ten times, which is why the removal
    // below goes by id.
    for (int batch = 0; batch < 10; ++batch)
        list.Model().AppendRows(someRows(10'000));
    QCOMPARE(list.Model().rowCount(), 100'000);
    list.Model().SelectAll();
    QCOMPARE(list.Model().CountTicked(), 100'000);
    // 99'999 rows are ticked after this, so the inversion leaves row 5 as the only ticked one.
    list.Model().ToggleRow(5);
    list.Model().InvertSelection();
    QCOMPARE(list.Model().CountTicked(), 1);
    QVERIFY(list.Model().IsTicked(5));
    // Brings the last row into view and lets pending events run, so the removal takes away a row
    // at the end the view is showing.
    list.scrollToBottom();
    QCoreApplication::processEvents();
    list.Model().RemoveRowById(list.Model().Row(99'999).id);
    QCOMPARE(list.Model().rowCount(), 99'999);
}

// The path column shows a long path without its middle, so the file name
// stays in view; the whole path is the tool tip. A name that is not UTF-8
// is shown with its other bytes as \xHH.
void TickListTest::longPathsKeepTheirFileName()
{
    CTickList list;
    list.resize(600, 200);
    const std::string deep = "/home/user/" + std::string(200, 'd') + "/" + "bad\xff.tmp";
    list.Model().AppendRows({{NativePath(deep), 11, {}}});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.columnWidth(CTickListModel::kPath), 200);
    const QModelIndex path = list.Model().index(0, CTickListModel::kPath);
    const QString shown
        = QStringLiteral("/home/user/") + QString(200, QLatin1Char('d')) + QStringLiteral("/bad\\xFF.tmp");
    QCOMPARE(list.Model().data(path, Qt::DisplayRole).toString(), shown);
    QCOMPARE(list.Model().data(path, Qt::ToolTipRole).toString(), shown);
    const QFontMetrics metrics(MakeFont(theme::kDefaultFont));
    const QString elided = metrics.elidedText(shown, Qt::ElideMiddle, 200 - 4);
    QVERIFY(elided.endsWith(QStringLiteral("FF.tmp")));
    QVERIFY(elided.startsWith(QStringLiteral("/home")));

    // GBK and UTF-8 forms of one word read alike; the tool tip tells them apart.
    list.Model().AppendRows(
        {{NativePath("/t/\xd6\xd0\xce\xc4.del"), 3, {}}, {NativePath("/t/\xe4\xb8\xad\xe6\x96\x87.del"), 3, {}}});
    const auto cell = [&](int row, int role) {
        return list.Model().data(list.Model().index(row, CTickListModel::kPath), role).toString();
    };
    QCOMPARE(cell(1, Qt::DisplayRole), cell(2, Qt::DisplayRole));
    QCOMPARE(cell(1, Qt::ToolTipRole), QString::fromUtf8("/t/中文.del\n/t/\\xD6\\xD0\\xCE\\xC4.del"));
    QCOMPARE(cell(2, Qt::ToolTipRole), QString::fromUtf8("/t/中文.del"));
}

QTEST_MAIN(TickListTest)
#include "tick_list_test.moc"
