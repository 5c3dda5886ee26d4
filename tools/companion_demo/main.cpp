// The demo's companion programs: one small program published under the
// three companions' file names. It shows which one it is, where it runs and
// what it was given. With VANTOR_DEMO_SHOT set it saves a picture of its
// window there and ends (for the screenshot script).
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QWidget window;
    window.setWindowTitle(self.fileName());
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLabel(QString::fromUtf8("Vantor 演示伙伴程序: ") + self.fileName(), &window);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    title->setFont(big);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QString::fromUtf8("安装目录: ") + self.absolutePath(), &window));
    QStringList args = QCoreApplication::arguments().mid(1);
    layout->addWidget(new QLabel(
        QString::fromUtf8("启动参数: ") + (args.isEmpty() ? QString::fromUtf8("(无)") : args.join(QLatin1Char(' '))),
        &window));
    window.resize(520, 160);
    // In the middle of the screen's free area, whatever its size: never
    // partly below a small screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        window.move(free.center() - QPoint(window.width() / 2, window.height() / 2));
    }
    window.show();
    const QString shot = qEnvironmentVariable("VANTOR_DEMO_SHOT");
    if (!shot.isEmpty())
        QTimer::singleShot(500, &window, [&window, shot] {
            window.grab().save(shot);
            QCoreApplication::quit();
        });
    return app.exec();
}
