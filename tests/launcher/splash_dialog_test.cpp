/*
 * Runs the splash dialog with a scripted piece of work and inspects the window while that work is
 * held up. The work reports status and progress, then waits on release; a timer callback inside
 * exec() checks the window, tries to close it and sets release. The work then reads the stop flag
 * and shows a message, which must reach the prompter.
 */
#include "core/charsets.h"
#include "launcher/ui/splash_dialog.h"
#include "support/fakes.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <atomic>

using namespace vantor;

class SplashDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutAndLookWhileTheWorkRuns();
};

void SplashDialogTest::layoutAndLookWhileTheWorkRuns()
{
    test::RecordingPrompter prompter;
    // Atomic because the work runs beside the window's event loop: on the same thread, its wait
    // would keep the timer from ever setting release.
    std::atomic<bool> release {false};
    std::atomic<bool> stopAsked {false};
    CSplashDialog splash(
        [&](IUpdateView& view, IPrompter& ask) {
            view.SetStatus(Gbk("启动Vantor....正在检查文件,请等待...."));
            view.SetBarRange(5000000000LL); // over 4 GB
            view.SetBarPosition(2500000000LL);
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stopAsked = view.StopFlag() != nullptr && view.StopFlag()->load();
            ask.ShowMessage(Gbk("执行文件未找到"));
        },
        prompter);

    bool checked = false;
    // exec() blocks, so the checks are queued to run once its event loop turns.
    QTimer::singleShot(0, &splash, [&] {
        QCOMPARE(splash.size(), QSize(400, 300));
        QCOMPARE(splash.windowTitle(), QStringLiteral("Vantor v1.01"));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!splash.windowIcon().isNull());
        QTRY_COMPARE(splash.StatusText(), QString::fromUtf8("启动Vantor....正在检查文件,请等待...."));
        QLabel* status = nullptr;
        for (QLabel* label : splash.findChildren<QLabel*>())
            if (label->text() == splash.StatusText())
                status = label;
        QVERIFY(status != nullptr);
        QCOMPARE(status->geometry(), QRect(12, 300 - 43, 376, 14));
        auto* bar = splash.findChild<QProgressBar*>();
        QCOMPARE(bar->geometry(), QRect(12, 300 - 24, 376, 12));
        // The range does not fit QProgressBar's int, so only the ratio is compared; maximum() > 0
        // rules out 0 of 0, which would also pass as half.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() * 2 == bar->maximum());
        QCOMPARE(splash.palette().color(QPalette::Window), QColor(178, 246, 250));

        // Neither Escape nor a close request ends the window while the work
        // runs; the close box asks the run to stop, and its questions still
        // reach the user.
        QTest::keyClick(&splash, Qt::Key_Escape);
        splash.close();
        QVERIFY(splash.isVisible());
        checked = true;
        release = true;
    });
    QCOMPARE(splash.exec(), int(QDialog::Accepted));
    QVERIFY(checked);
    QVERIFY(stopAsked);
    QCOMPARE(prompter.messages, std::vector<std::string> {Gbk("执行文件未找到")});
}

QTEST_MAIN(SplashDialogTest)
#include "splash_dialog_test.moc"
