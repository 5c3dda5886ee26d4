#include "gui/styled_view.h"
#include "support/pixels.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSet>
#include <QtTest>

#include <algorithm>

using namespace vantor;

class StyledViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewOverAModelPaintsOnlyWhatIsInSight();
};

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

// The longest horizontal run of one colour in an area: an underline is a
// text's width, a letter's strokes far shorter.
int longestRun(const QImage& image, const QRect& area, const QColor& colour)
{
    int longest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(), run = 0; x <= area.right(); ++x) {
            run = image.pixelColor(x, y) == colour ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

} // namespace

// The game-list look over a model of a million rows: only the rows in sight
// are asked for and painted; clicks, keys and scrolling reach the rows at the
// end, and a click on a header chooses nothing.
void StyledViewTest::viewOverAModelPaintsOnlyWhatIsInSight()
{
    CountingModel model(1000000);
    CStyledView view({60, 80, 80, 100});
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.rowCount(), 1000000);
    QCOMPARE(view.rowHeight(0), CStyledView::kRowHeight);
    QCOMPARE(CStyledView::kRowHeight, 20);
    QCOMPARE(view.columnWidth(3), 100);
    QCOMPARE(view.horizontalHeader()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("h1"));
    view.selectRow(1);
    view.clearFocus(); // no focus rectangle on its current cell
    const QImage shot = view.viewport()->grab().toImage();
    if (const QByteArray shots = qgetenv("SCREENSHOT_DIR"); !shots.isEmpty())
        view.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/game_list_view.png"));
    QVERIFY(!model.asked.isEmpty());
    QVERIFY(*std::max_element(model.asked.begin(), model.asked.end()) < 20);

    // White rows with blue text, the selected one grey with brighter blue;
    // grid lines at the bottom and right of every cell; the action columns
    // (2 and on) underlined, their text further in.
    const int h = CStyledView::kRowHeight;
    QCOMPARE(shot.pixelColor(50, 10), QColor(255, 255, 255));
    QCOMPARE(shot.pixelColor(50, h + 10), QColor(233, 233, 233));
    QCOMPARE(shot.pixelColor(30, h - 1), QColor(176, 176, 176));
    QCOMPARE(shot.pixelColor(59, 5), QColor(176, 176, 176));
    const QColor text(51, 102, 153);
    const QColor selectedText(0, 0, 255);
    const QRect row0(0, 0, 320, h - 1);
    QVERIFY(test::CountColour(shot, row0, text) > 5);
    QCOMPARE(test::CountColour(shot, row0, selectedText), 0);
    QVERIFY(test::CountColour(shot, row0.translated(0, h), selectedText) > 5);
    QCOMPARE(test::CountColour(shot, row0.translated(0, h), text), 0);
    const QRect nameStart(62, 0, 10, h - 1);
    const QRect actionStart(140, 0, 12, h - 1);
    const QColor white(255, 255, 255);
    QVERIFY(test::CountColour(shot, nameStart, white) < nameStart.width() * nameStart.height());
    QCOMPARE(test::CountColour(shot, actionStart, white), actionStart.width() * actionStart.height());
    QVERIFY(longestRun(shot, QRect(60, 0, 80, h - 1), text) < 12);
    QVERIFY(longestRun(shot, QRect(140, 0, 80, h - 1), text) >= 12);

    // Down moves the selection, Right the cell; Space clicks the cell and
    // Enter double-clicks it.
    QSignalSpy chosen(&view, &CStyledView::CellChosen);
    QSignalSpy doubled(&view, &CStyledView::CellDoubleClicked);
    QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(view.currentIndex().row(), 1);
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

QTEST_MAIN(StyledViewTest)
#include "styled_view_test.moc"
