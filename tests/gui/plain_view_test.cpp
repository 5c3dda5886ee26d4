#include "gui/list_look.h"
#include "gui/plain_view.h"
#include "support/pixels.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using namespace vantor;

class PlainViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsMarksNumbersAndLinks();
    void viewWithoutRowNumbersShowsItsText();
    void headerClicksChooseNothingAndKeepTheOrder();
};

namespace {

const std::vector<int> kWidths {60, 80, 80, 100};
const QColor kTick(0, 128, 0);

// Rows of texts under the columns a to d; a row is ticked only by its flag
// (kTickRole on its first cell).
std::unique_ptr<QStandardItemModel> modelOf(const std::vector<QStringList>& rows)
{
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    for (const QStringList& texts : rows) {
        QList<QStandardItem*> cells;
        for (int c = 0; c < 4; ++c)
            cells << new QStandardItem(c < texts.size() ? texts[c] : QString());
        model->appendRow(cells);
    }
    return model;
}

void setTicked(QStandardItemModel& model, int row, bool ticked)
{
    model.setData(model.index(row, 0), ticked, kTickRole);
}

QImage shotOf(CPlainView& view)
{
    view.resize(400, 200);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return {};
    view.clearFocus(); // no focus rectangle on its current cell
    return view.viewport()->grab().toImage();
}

} // namespace

void PlainViewTest::drawsMarksNumbersAndLinks()
{
    // Only the row's flag ticks the box, never a text; column 1's own text is
    // never shown.
    const auto model = modelOf({{QString(), QStringLiteral("first"), QStringLiteral("x"), QStringLiteral("link")},
        {QString::fromUtf8("是"), QStringLiteral("second, longer"), QStringLiteral("x"), QStringLiteral("link")},
        {QString(), QStringLiteral("first"), QStringLiteral("x"), QStringLiteral("link")}});
    setTicked(*model, 0, true);
    setTicked(*model, 2, true);
    setTicked(*model, 2, false);
    CPlainView view(kWidths, {});
    view.setModel(model.get());
    QVERIFY(view.IsTicked(0) && !view.IsTicked(1) && !view.IsTicked(2));
    QCOMPARE(view.accessibleName(), QString::fromUtf8("a、b、c、d"));
    view.selectRow(2);
    QCOMPARE(view.SelectedRow(), 2);
    const QImage shot = shotOf(view);
    QVERIFY(!shot.isNull());
    const int h = CPlainView::kRowHeight;
    QCOMPARE(h, 18);
    QCOMPARE(view.rowHeight(0), h);
    QVERIFY(test::CountColour(shot, QRect(2, 2, 13, 13), kTick) > 3);
    QCOMPARE(test::CountColour(shot, QRect(2, h + 2, 13, 13), kTick), 0);
    QCOMPARE(test::CountColour(shot, QRect(2, 2 * h + 2, 13, 13), kTick), 0);
    // The selected row is blue, the grid lines are the plain style's.
    QCOMPARE(shot.pixelColor(70, 2 * h + 1), QColor(51, 102, 153));
    QCOMPARE(shot.pixelColor(70, h - 1), QColor(49, 96, 144));
    // Column 1 shows "00001".."00003" whatever the rows hold: it looks exactly
    // like a list without row numbers that holds those texts.
    PlainOptions texts;
    texts.rowNumbers = false;
    const auto numbered = modelOf({{QString(), QStringLiteral("00001")}, {QString(), QStringLiteral("00002")},
        {QString(), QStringLiteral("00003")}});
    CPlainView reference(kWidths, texts);
    reference.setModel(numbered.get());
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

void PlainViewTest::viewWithoutRowNumbersShowsItsText()
{
    PlainOptions options;
    options.rowNumbers = false;
    options.linkColumn = -1;
    const auto model = modelOf({{QStringLiteral("yes"), QStringLiteral("/"), QStringLiteral("x")},
        {QStringLiteral("no"), QStringLiteral("/media/cdrom/long"), QStringLiteral("x")}});
    setTicked(*model, 0, true);
    CPlainView view(kWidths, options);
    view.setModel(model.get());
    QCOMPARE(view.CellText(1, 1), QStringLiteral("/media/cdrom/long"));
    QCOMPARE(view.CellText(1, 3), QString());
    const QImage shot = shotOf(view);
    QVERIFY(!shot.isNull());
    const int h = CPlainView::kRowHeight;
    QVERIFY(test::CountColour(shot, QRect(2, 2, 13, 13), kTick) > 3);
    QCOMPARE(test::CountColour(shot, QRect(2, h + 2, 13, 13), kTick), 0);
    // "/" is a few dark pixels; the longer path many more.
    const QRect cell(61, 1, 78, h - 3);
    const int dark0 = test::CountColour(shot, cell, QColor(Qt::black));
    const int dark1 = test::CountColour(shot, cell.translated(0, h), QColor(Qt::black));
    QVERIFY(dark1 > 2 * dark0);
}

// A click on a header neither sorts the rows nor reports a cell; a click on a
// cell reports its row and column.
void PlainViewTest::headerClicksChooseNothingAndKeepTheOrder()
{
    const auto model = modelOf({{QStringLiteral("b")}, {QStringLiteral("a")}, {QStringLiteral("c")}});
    CPlainView view(kWidths, {});
    view.setModel(model.get());
    QVERIFY(!shotOf(view).isNull());
    QSignalSpy chosen(&view, &CPlainView::CellChosen);
    QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(view.CellText(0, 0), QStringLiteral("b"));
    QCOMPARE(chosen.count(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 25));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst(), (QVariantList {1, 1}));
    QCOMPARE(view.SelectedRow(), 1);
}

QTEST_MAIN(PlainViewTest)
#include "plain_view_test.moc"
