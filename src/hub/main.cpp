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
#include "web/web_browser.h"

#include <QApplication>
#include <QLoggingCategory>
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

constexpr char kEngineFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// Where OpenGL is left out, the browser engine still asks for an OpenGL
// context as it starts: its complaints that none could be made tell the user
// nothing and are not printed. Every other message goes on as before.
QtMessageHandler g_nextHandler = nullptr;
void quietAboutLeftOutOpenGl(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context"))
            || message.startsWith(QLatin1String("No suitable graphics backend found"))))
        return;
    g_nextHandler(type, context, message);
}
} // namespace

int main(int argc, char* argv[])
{
    vantor::KeepFreeHeapSmall();
    // On a display whose OpenGL is only the processor's emulation of it (a
    // virtual or remote one), the windows and pages are drawn in software:
    // no OpenGL is loaded at all, which starts sooner and takes less memory
    // than the emulation. Drawing named in the environment is kept.
    const std::string glIntegration = qEnvironmentVariable("QT_XCB_GL_INTEGRATION").toStdString();
    const std::string quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND").toStdString();
    const std::string rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND").toStdString();
    std::optional<vantor::DisplayProbe> display;
    const vantor::Drawing drawing
        = vantor::ChooseDrawing([&] { return display.emplace().Drawing() == vantor::DisplayDrawing::EmulatedOnly; },
            glIntegration, quickBackend, rhiBackend);
    // The embedded browser's flags, set before the engine starts.
    const std::optional<QByteArray> engineFlags
        = qEnvironmentVariableIsSet(kEngineFlags) ? std::optional<QByteArray>(qgetenv(kEngineFlags)) : std::nullopt;
    qputenv(kEngineFlags,
        QByteArray::fromStdString(vantor::BrowserEngineFlags(
            engineFlags.value_or(QByteArray()).toStdString(), ::geteuid() == 0, drawing.software)));
    if (drawing.software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        g_nextHandler = qInstallMessageHandler(quietAboutLeftOutOpenGl);
    } else {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    if (drawing.leaveOpenGlOut)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The engine's report of how it was set up, at every start: asked for by
    // QT_LOGGING_RULES where wanted.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication app(argc, argv);
    display.reset();
    // Read as the display opened: the programs started from here choose their own.
    if (drawing.leaveOpenGlOut)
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
    // The engine took its flags as it started (with the first page, or here
    // where none opened); the programs started from here get the
    // environment's own.
    (void)vantor::SharedBrowserProfile();
    if (engineFlags)
        qputenv(kEngineFlags, *engineFlags);
    else
        qunsetenv(kEngineFlags);
    QTimer::singleShot(kStartSettledMs, &app, [] { vantor::ReturnFreeHeap(); });
    const int rc = QApplication::exec();
    mainApp.Exit();
    return rc;
}
