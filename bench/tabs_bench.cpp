// Opens 100 tabs of about:blank in the real main window, switches through all
// of them and closes them; reports the time per open and per switch (with 10
// and with 100 tabs, to show how switching grows) and the peak memory.
// Run on a display (the benchmark script of the README starts a virtual one).
#include "core/placement.h"
#include "core/registry_store.h"
#include "support/fakes.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/tab_strip.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace {

double switchThrough(vantor::CMainFrame& frame)
{
    vantor::TabSlots& tabs = frame.Strip().Tabs();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < tabs.Count(); ++i) {
        tabs.SelectTab(i);
        frame.OnTabChanged();
        QCoreApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / 1e6 / tabs.Count();
}

} // namespace

int main(int argc, char* argv[])
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    char pattern[] = "/tmp/vantor-tabs-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    std::filesystem::create_directories(dir / "data");
    // The recording stand-ins: nothing is started or shown.
    vantor::test::RecordingPlatform platform("/dev/null");
    vantor::test::RecordingPrompter prompter;
    vantor::WindowPlacement placement = vantor::WindowPlacement::Default(1280, 800);
    auto frame = std::make_unique<vantor::CMainFrame>(placement,
        vantor::MainConfig(vantor::Settings(dir / "vantor.ini"), vantor::InstallFolder(dir.string() + "/")), platform,
        prompter);
    frame->OpenInitialPages();
    frame->show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    double tenSwitch = 0;
    clock.start();
    for (int i = 1; i < 100; ++i) {
        frame->OpenPage("about:blank", true);
        QCoreApplication::processEvents();
        if (i == 9) {
            const qint64 spent = clock.nsecsElapsed();
            tenSwitch = switchThrough(*frame);
            clock.start();
            clock.invalidate();
            clock.start();
            (void)spent;
        }
    }
    const double openMs = double(clock.nsecsElapsed()) / 1e6 / 90;
    const double hundredSwitch = switchThrough(*frame);
    clock.restart();
    frame->Strip().Tabs().CloseAllTabs();
    QCoreApplication::processEvents();
    const double closeMs = double(clock.nsecsElapsed()) / 1e6;
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);

    std::printf("100 tabs of about:blank in the main window\n");
    std::printf("  open:                %8.2f ms per tab\n", openMs);
    std::printf("  switch, 10 tabs:     %8.2f ms per switch\n", tenSwitch);
    std::printf("  switch, 100 tabs:    %8.2f ms per switch\n", hundredSwitch);
    std::printf("  close all 99:        %8.2f ms\n", closeMs);
    std::printf("  peak memory:         %8.1f MiB (this process; pages render in the engine's own process)\n",
        double(usage.ru_maxrss) / 1024.0);
    frame->close();
    frame.reset();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
