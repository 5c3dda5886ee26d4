/*
 * Checks that message box buttons carry Chinese text once Qt's own translations are loaded into
 * the application object that QTEST_MAIN creates. The test skips itself where Qt's Chinese file is
 * not installed.
 */
#include "gui/qt_translations.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

using namespace vantor;

class QtTranslationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageBoxButtonsAreChinese();
};

void QtTranslationsTest::messageBoxButtonsAreChinese()
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's Chinese translations are not installed");
    QVERIFY(LoadQtChineseTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vantor"), QStringLiteral("?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    // The standard buttons read in Chinese, not Qt's English.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok}) {
        const QString text = box.button(button)->text();
        // One character from U+4E00 to U+9FFF is enough, so the exact wording may differ between
        // Qt versions; an English "Yes" has none and fails with its text printed.
        QVERIFY2(std::any_of(
                     text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }),
            qPrintable(text));
    }
}

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
