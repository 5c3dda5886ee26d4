#include "common/file_io.h"
#include "common/program_folder.h"
#include "gui/message_prompter.h"
#include "gui/qt_translations.h"
#include "gui/quit_on_signal.h"
#include "hub/free_heap.h"
#include "hub/main_app.h"
#include "hub/startup.h"
#include "platform/display_drawing.h"
#include "platform/system_platform.h"

#include <QApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {
// The start has settled by then: the first page has come, and what the start
// used only while it ran has been freed.
constexpr int kStartSettledMs = 5000;
} // namespace

int main(int argc, char* argv[])
{
    vantor::KeepFreeHeapSmall();
    // On a display whose OpenGL is only the processor's emulation of it (a
    // virtual or remote one), the windows and pages are drawn in software:
    // no OpenGL is loaded at all, which starts sooner and takes less memory
    // than the emulation. Drawing named in the environment is left as named.
    std::optional<vantor::DisplayProbe> display(std::in_place);
    const bool drawInSoftware = display->Drawing() == vantor::DisplayDrawing::EmulatedOnly
        && qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION") && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND");
    // The embedded browser's flags, set before the engine starts.
    const QByteArray engineFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
        QByteArray::fromStdString(
            vantor::BrowserEngineFlags(engineFlags.toStdString(), ::geteuid() == 0, drawInSoftware)));
    if (drawInSoftware) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    } else {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QApplication app(argc, argv);
    display.reset();
    // Read as the display opened: the programs started from here choose their own.
    if (drawInSoftware)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    QApplication::setApplicationName(QStringLiteral("vantorhub"));
    if (!vantor::LoadQtChineseTranslations(app))
        std::fprintf(stderr, "vantorhub: Qt's Chinese translations are not installed: its own texts stay English\n");
    vantor::QuitOnTerminationSignals();

    auto platform = vantor::CreateSystemPlatform();
    vantor::MessageBoxPrompter prompter(QString::fromUtf8("Vantor 提示"));
    if (vantor::RefuseUnnameableProgramFolder("vantorhub", prompter))
        return 1;
    vantor::CMainApp mainApp(*platform, prompter, vantor::InstallFolder::OfRunningProgram());

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(vantor::NativePath(argv[i]).ToSettingText()); // the program's text
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    if (!mainApp.Start(args, screen))
        return 0;
    QTimer::singleShot(kStartSettledMs, &app, [] { vantor::ReturnFreeHeap(); });
    const int rc = QApplication::exec();
    mainApp.Exit();
    return rc;
}
