#include "common/file_io.h"
#include "common/program_folder.h"
#include "gui/message_prompter.h"
#include "gui/qt_translations.h"
#include "gui/quit_on_signal.h"
#include "hub/main_app.h"
#include "platform/system_platform.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // The embedded browser's engine refuses its sandbox to root; a root
    // session gets the engine without it.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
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
    const int rc = QApplication::exec();
    mainApp.Exit();
    return rc;
}
