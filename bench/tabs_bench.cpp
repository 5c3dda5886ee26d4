// Opens tabs of about:blank in the background of the real main window (10,
// then 100), switches through all of them and closes them; reports the time
// per open and per switch (with 10 and with 100 tabs, to show how switching
// grows) and the peak memory with 10 and with 100 tabs.
// Run on a display (the benchmark script of the README starts a virtual one).
#include "core/placement.h"
#include "core/registry_store.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/tab_strip.h"
#include "support/fakes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Shows the first `count` tabs one after another: the time per switch.
double switchThrough(vantor::CMainFrame& frame, int count)
{
    vantor::TabSlots& tabs = frame.Strip().Tabs();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        if (tabs.SelectTab(i) != vantor::TabResult::Done)
            std::abort();
        frame.OnTabChanged();
        QCoreApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / 1e6 / count;
}

double peakMiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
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
        vantor::MainConfig(vantor::Settings::Read(vantor::NativePath((dir / "vantor.ini").string())),
            vantor::InstallFolder(vantor::NativePath(dir.string() + "/"))),
        platform, prompter);
    if (frame->OpenInitialPages() != vantor::TabResult::Done)
        return 1;
    frame->show();
    QCoreApplication::processEvents();

    // Pages opened in the background, as the listed pages of data/main.htm
    // are: each makes its browser only when first shown.
    QElapsedTimer clock;
    clock.start();
    const auto openTo = [&](int count) {
        while (frame->Strip().Tabs().Count() < count) {
            frame->OpenPage("about:blank", false);
            QCoreApplication::processEvents();
        }
    };
    openTo(10);
    const double openMs = double(clock.nsecsElapsed()) / 1e6 / 9;
    const double firstShow = switchThrough(*frame, 10);
    // Switching between the pages being looked at, with 10 tabs open and
    // then with 100, the 90 others never looked at.
    // The best of seven rounds: the engine's own painting varies from round to
    // round, and a shared machine more so.
    const auto bestSwitch = [&] {
        double best = switchThrough(*frame, 10);
        for (int round = 1; round < 7; ++round)
            best = std::min(best, switchThrough(*frame, 10));
        return best;
    };
    const double tenSwitch = bestSwitch();
    const double tenPeak = peakMiB();
    openTo(100);
    const double hundredPeak = peakMiB();
    const double hundredSwitch = bestSwitch();
    switchThrough(*frame, 100);
    const double allShownPeak = peakMiB();
    clock.restart();
    if (frame->Strip().Tabs().CloseAllTabs() != vantor::TabResult::Done)
        return 1;
    QCoreApplication::processEvents();
    const double closeMs = double(clock.nsecsElapsed()) / 1e6;

    std::printf("tabs of about:blank opened in the background of the main window\n");
    std::printf("  open:                %8.2f ms per tab\n", openMs);
    std::printf("  first show of a tab: %8.2f ms (its browser is made then)\n", firstShow);
    std::printf("  switch, 10 tabs:     %8.2f ms per switch among the pages looked at\n", tenSwitch);
    std::printf(
        "  switch, 100 tabs:    %8.2f ms per switch among the same pages, 90 more in the background\n", hundredSwitch);
    std::printf("  close all 99:        %8.2f ms\n", closeMs);
    std::printf("  peak memory:         %8.1f MiB with 10 tabs, %.1f MiB with 100, %.1f MiB once all were shown\n",
        tenPeak, hundredPeak, allShownPeak);
    std::printf("  (this process; pages render in the engine's own processes)\n");
    std::printf("  switch time ratio (100 tabs / 10 tabs): %.3f (goal <= 1.10)\n", hundredSwitch / tenSwitch);
    std::printf("  peak memory ratio (100 tabs / 10 tabs): %.3f (goal <= 1.20)\n", hundredPeak / tenPeak);
    frame->close();
    frame.reset();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
