#include "gui/elided_label.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace vantor;

class ElidedLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whatDoesNotFitEndsWithAnEllipsisNeverHalfACharacter();
    void aLongTextNeverWidensItsWindow();
};

void ElidedLabelTest::whatDoesNotFitEndsWithAnEllipsisNeverHalfACharacter()
{
    const QString path
        = QString::fromUtf8("删除文件(3/100000): /home/用户/文档/很长很长的文件夹名字/还有一层/游戏存档备份.txt");
    const struct {
        const char* why;
        QString text;
        Qt::TextElideMode mode;
        int width;
        bool elided;
    } cases[] = {
        {"fits", QString::fromUtf8("处理成功"), Qt::ElideRight, 300, false},
        {"a long line loses its end", path, Qt::ElideRight, 160, true},
        {"a path loses its middle", path, Qt::ElideMiddle, 160, true},
    };
    for (const auto& c : cases) {
        CElidedLabel label(c.text, nullptr, c.mode);
        label.resize(c.width, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        label.repaint();
        const QString shown = label.ShownText();
        QCOMPARE(label.text(), c.text);
        QVERIFY2(label.fontMetrics().horizontalAdvance(shown) <= c.width, c.why);
        QCOMPARE(shown.contains(QChar(0x2026)), c.elided);
        QCOMPARE(label.toolTip(), c.elided ? c.text : QString());
        if (!c.elided) {
            QCOMPARE(shown, c.text);
            continue;
        }
        // Whole characters of the text on each side of the ellipsis.
        const qsizetype dots = shown.indexOf(QChar(0x2026));
        QVERIFY2(c.text.startsWith(shown.left(dots)), c.why);
        QVERIFY2(c.text.endsWith(shown.mid(dots + 1)), c.why);
        if (c.mode == Qt::ElideMiddle)
            QVERIFY2(shown.endsWith(QString::fromUtf8("备份.txt")), qPrintable(shown));
    }
}

void ElidedLabelTest::aLongTextNeverWidensItsWindow()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new CElidedLabel(QString::fromUtf8("短"), &window);
    layout->addWidget(label);
    const int before = window.sizeHint().width();
    label->setText(QString(400, QChar(0x4E2D)));
    QCOMPARE(window.sizeHint().width(), before);
}

QTEST_MAIN(ElidedLabelTest)
#include "elided_label_test.moc"
