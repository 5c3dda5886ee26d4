#include "common/program_folder.h"
#include "gui/message_prompter.h"
#include "launcher/ui/splash_dialog.h"
#include "platform/system_platform.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorgo"));
    auto platform = vantor::CreateSystemPlatform();
    vantor::MessageBoxPrompter prompter(QStringLiteral("Vantor"));
    if (!vantor::ProgramFolderIsNameable()) {
        std::fputs("vantorgo: the installation folder's name cannot be used (a backslash or bytes that are not "
                   "UTF-8); nothing was updated or started\n",
            stderr);
        prompter.ShowMessage(vantor::UnnameableFolderMessage());
        return 1;
    }
    vantor::CSplashDialog splash(
        [&](vantor::IUpdateView& view, vantor::IPrompter& ask) { vantor::UpdateWorker(view, *platform, ask); },
        prompter);
    splash.exec();
    return 0;
}
