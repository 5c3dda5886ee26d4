#include "gui/styled_list.h"
#include "support/pixels.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSet>
#include <QtTest>

using namespace vantor;

class StyledListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainStyleDrawsMarksNumbersAndLinks();
    void listWithoutRowNumbersShowsItsText();
    void gameListRowsAndHeaderClicks();
    void viewOverAModelPaintsOnlyWhatIsInSight();
};

namespace {

const std::vector<CStyledList::ColumnSpec> kFourColumns
    = {{QStringLiteral("a"), 60}, {QStringLiteral("b"), 80}, {QStringLiteral("c"), 80}, {QStringLiteral("d"), 100}};

QImage shotOf(CStyledList& list)
{
    list.resize(400, 200);
    list.show();
    if (!QTest::qWaitForWindowExposed(&list))
        return {};
    list.clearFocus(); // no focus rectangle on its current cell
    return list.viewport()->grab().toImage();
}

} // namespace

void StyledListTest::plainStyleDrawsMarksNumbersAndLinks()
{
    CStyledList list(CStyledList::Style::Plain, kFourColumns);
    // Only the row's flag ticks the box, never a text; column 1's own text is
    // never shown.
    list.AddRow({QString(), QStringLiteral("first"), QStringLiteral("x"), QStringLiteral("link")});
    list.AddRow(
        {QString::fromUtf8("是"), QStringLiteral("second, longer"), QStringLiteral("x"), QStringLiteral("link")});
    list.AddRow({QString(), QStringLiteral("first"), QStringLiteral("x"), QStringLiteral("link")});
    list.SetTicked(0, true);
    list.SetTicked(2, true);
    list.SetTicked(2, false);
    QVERIFY(list.IsTicked(0) && !list.IsTicked(1) && !list.IsTicked(2));
    list.selectRow(2);
    const QImage shot = shotOf(list);
    QVERIFY(!shot.isNull());
    const int h = CStyledList::RowHeightOf(CStyledList::Style::Plain);
    QCOMPARE(h, 18);
    QCOMPARE(list.rowHeight(0), h);
    const QColor tick(0, 128, 0);
    QVERIFY(test::CountColour(shot, QRect(2, 2, 13, 13), tick) > 3);
    QCOMPARE(test::CountColour(shot, QRect(2, h + 2, 13, 13), tick), 0);
    QCOMPARE(test::CountColour(shot, QRect(2, 2 * h + 2, 13, 13), tick), 0);
    // The selected row is blue, the grid lines are the plain style's.
    QCOMPARE(shot.pixelColor(70, 2 * h + 1), QColor(51, 102, 153));
    QCOMPARE(shot.pixelColor(70, h - 1), QColor(49, 96, 144));
    // Column 1 shows "00001".."00003" whatever the rows hold: it looks exactly
    // like a list without row numbers that holds those texts.
    CStyledList::PlainOptions texts;
    texts.rowNumbers = false;
    CStyledList reference(kFourColumns, texts);
    for (const char* number : {"00001", "00002", "00003"})
        reference.AddRow({QString(), QString::fromLatin1(number)});
    reference.selectRow(2);
    const QImage expected = shotOf(reference);
    const QRect numbers(60, 0, 80, 3 * h);
    QCOMPARE(shot.copy(numbers), expected.copy(numbers));
    QVERIFY(test::CountColour(shot, numbers, QColor(Qt::black)) > 5);
    // Column 3 is a link: blue on unselected rows, white on the selected one.
    const QRect link(221, 1, 98, h - 3);
    QVERIFY(test::CountColour(shot, link, QColor(0, 0, 255)) > 5);
    QCOMPARE(test::CountColour(shot, link.translated(0, 2 * h), QColor(0, 0, 255)), 0);
    QVERIFY(test::CountColour(shot, link.translated(0, 2 * h), QColor(Qt::white)) > 5);
}

void StyledListTest::listWithoutRowNumbersShowsItsText()
{
    CStyledList::PlainOptions options;
    options.rowNumbers = false;
    options.linkColumn = -1;
    CStyledList list(kFourColumns, options);
    list.AddRow({QStringLiteral("yes"), QStringLiteral("/"), QStringLiteral("x")});
    list.AddRow({QStringLiteral("no"), QStringLiteral("/media/cdrom/long"), QStringLiteral("x")});
    list.SetTicked(0, true);
    QCOMPARE(list.CellText(1, 1), QStringLiteral("/media/cdrom/long"));
    QCOMPARE(list.CellText(1, 3), QString());
    const QImage shot = shotOf(list);
    QVERIFY(!shot.isNull());
    const int h = CStyledList::RowHeightOf(CStyledList::Style::Plain);
    const QColor tick(0, 128, 0);
    QVERIFY(test::CountColour(shot, QRect(2, 2, 13, 13), tick) > 3);
    QCOMPARE(test::CountColour(shot, QRect(2, h + 2, 13, 13), tick), 0);
    // "/" is a few dark pixels; the longer path many more.
    const QRect cell(61, 1, 78, h - 3);
    const int dark0 = test::CountColour(shot, cell, QColor(Qt::black));
    const int dark1 = test::CountColour(shot, cell.translated(0, h), QColor(Qt::black));
    QVERIFY(dark1 > 2 * dark0);
}

void StyledListTest::gameListRowsAndHeaderClicks()
{
    CStyledList list(CStyledList::Style::GameList, kFourColumns);
    for (const char* name : {"b", "a", "c"})
        list.SetCellBytes(list.AddRow({QString::fromLatin1(name)}), 0, std::string("\xD3\xCE") + name);
    QCOMPARE(list.rowHeight(0), 20);
    QVERIFY(!shotOf(list).isNull());
    QSignalSpy chosen(&list, &CStyledList::CellChosen);
    QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(list.CellText(0, 0), QStringLiteral("b"));
    QCOMPARE(list.CellBytes(1, 0),
        std::string("\xD3\xCE"
                    "a"));
    QCOMPARE(chosen.count(), 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 25));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 1);
    QCOMPARE(chosen.at(0).at(1).toInt(), 1);
}

namespace {

// A model of any number of rows whose texts are made when asked for, and
// which counts how many rows were asked.
class CountingModel final : public QAbstractTableModel {
public:
    explicit CountingModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        asked.insert(index.row());
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QStringLiteral("h%1").arg(section)
                                                                        : QVariant();
    }
    mutable QSet<int> asked;

private:
    int m_rows;
};

} // namespace

// The game-list look over a model of a million rows: only the rows in sight
// are asked for and painted, the same way the item list paints them; clicks,
// keys and scrolling reach the rows at the end.
void StyledListTest::viewOverAModelPaintsOnlyWhatIsInSight()
{
    CountingModel model(1000000);
    CStyledView view({60, 80, 80, 100});
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.rowCount(), 1000000);
    QCOMPARE(view.rowHeight(0), 20);
    QCOMPARE(view.columnWidth(3), 100);
    QCOMPARE(view.horizontalHeader()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("h1"));
    view.selectRow(1);
    view.clearFocus(); // compared with a list that has not the keyboard
    const QImage shot = view.viewport()->grab().toImage();
    if (const QByteArray shots = qgetenv("SCREENSHOT_DIR"); !shots.isEmpty())
        view.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/game_list_view.png"));
    QVERIFY(!model.asked.isEmpty());
    QVERIFY(*std::max_element(model.asked.begin(), model.asked.end()) < 20);

    // Painted as the item list paints the same rows.
    CStyledList list(CStyledList::Style::GameList, kFourColumns);
    for (int r = 0; r < 10; ++r)
        list.AddRow({QStringLiteral("r%1c0").arg(r), QStringLiteral("r%1c1").arg(r), QStringLiteral("r%1c2").arg(r),
            QStringLiteral("r%1c3").arg(r)});
    list.selectRow(1);
    const QImage expected = shotOf(list);
    const QRect rows(0, 0, 320, 3 * 20);
    QCOMPARE(shot.copy(rows), expected.copy(rows));

    // Down moves the selection, Right the cell; Space clicks the cell and
    // Enter double-clicks it.
    QSignalSpy chosen(&view, &CStyledView::CellChosen);
    QSignalSpy doubled(&view, &CStyledView::CellDoubleClicked);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.currentIndex().row(), 2);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Space);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst(), (QVariantList {2, 2}));
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.takeFirst(), (QVariantList {2, 2}));
    view.scrollToBottom();
    const QRect last = view.visualRect(model.index(999999, 2));
    QVERIFY(view.viewport()->rect().contains(last));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, last.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 999999);
    QCOMPARE(chosen.at(0).at(1).toInt(), 2);
    QVERIFY(view.selectionModel()->isRowSelected(999999, {}));
    QVERIFY(model.asked.size() < 100);
}

QTEST_MAIN(StyledListTest)
#include "styled_list_test.moc"
