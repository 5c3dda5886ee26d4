#include "gui/qt_translations.h"

#include <QFileIconProvider>
#include <QFileSystemModel>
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
    // The folder chooser's columns and kinds of entries read in Chinese.
    QFileSystemModel model;
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("类型"));
    QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QString::fromUtf8("文件夹"));
    // The standard buttons read in Chinese, not Qt's English.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok}) {
        const QString text = box.button(button)->text();
        QVERIFY2(std::any_of(
                     text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }),
            qPrintable(text));
    }
}

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
