#include "gui/message_prompter.h"
#include "gui/qt_translations.h"
#include "launcher/ui/splash_dialog.h"
#include "platform/system_platform.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorgo"));
    if (!vantor::LoadQtChineseTranslations(app))
        std::fprintf(stderr, "vantorgo: Qt's Chinese translations are not installed: its own texts stay English\n");
    auto platform = vantor::CreateSystemPlatform();
    vantor::MessageBoxPrompter prompter(QString::fromUtf8("Vantor 提示"));
    if (vantor::RefuseUnnameableProgramFolder("vantorgo", prompter))
        return 1;
    // Every path of the installation is named from the program's own folder,
    // found here once; the current folder is never used.
    const vantor::InstallFolder folder = vantor::InstallFolder::OfRunningProgram();
    vantor::CSplashDialog splash(
        [&](vantor::IUpdateView& view, vantor::IPrompter& ask) {
            (void)vantor::UpdateWorker(folder, view, *platform, ask);
        },
        prompter);
    splash.exec();
    return 0;
}
