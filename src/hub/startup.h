#pragma once

#include "common/install_folder.h"
#include "core/platform.h"

#include <functional>
#include <string>
#include <vector>

namespace vantor {

// The first plain argument (one not beginning with '-' or '/'), or empty.
std::string FirstPlainArgument(const std::vector<std::string>& args);

// The command-line flags of the embedded browser's engine
// (QTWEBENGINE_CHROMIUM_FLAGS): those of the environment, then the program's
// own. A root session whose environment names none gets the engine without
// its sandbox, which the engine refuses to root. The program's own: no
// unsandboxed zygote, a helper process kept ready at start only for helpers
// of another kind than the pages' (the few the program ever needs, such as
// the sound service, are started directly when they are needed); and where
// the program draws in software, no GPU process either.
std::string BrowserEngineFlags(const std::string& fromEnvironment, bool root, bool drawInSoftware);

// How the main program draws, chosen before its application object is made.
struct Drawing {
    // Windows and pages in software: Qt Quick's software adaptation, and a
    // browser engine without a GPU process.
    bool software = false;
    // The display's OpenGL driver is not loaded (QT_XCB_GL_INTEGRATION=none
    // while the display opens).
    bool leaveOpenGlOut = false;
};
// `emulatedOnly` asks whether the display's OpenGL is only the processor's
// emulation of it; it is asked only when the environment names no drawing.
// The others are QT_XCB_GL_INTEGRATION, QT_QUICK_BACKEND and QSG_RHI_BACKEND
// as the environment names them (empty: unset): drawing named there is kept;
// "none" and "software" name drawing in software.
Drawing ChooseDrawing(const std::function<bool()>& emulatedOnly, const std::string& glIntegration,
    const std::string& quickBackend, const std::string& rhiBackend);

// The message shown when the main program is started without "run" (GBK).
std::string MissingRunMessage(const std::string& website, const std::string& launcherName);

// The main program's start before its window exists: data/ and data/game/
// created in the installation folder it is given (the current folder is
// never read nor changed), the "run" test, and the loaders of the
// process-wide lists in their fixed order.
class StartupSequence {
public:
    enum class Outcome { Proceed, Refused };

    StartupSequence(IPlatform& platform, IPrompter& prompter) : m_platform(platform), m_prompter(prompter) {}

    // Loaders run in the order they are added, only when the start proceeds:
    // extra game lists, catalogue, recently played, favourites.
    void AddLoader(std::function<void()> loader) { m_loaders.push_back(std::move(loader)); }

    // `args` are the command-line arguments after the program name (GBK);
    // `website` is opened and named when the start is refused.
    [[nodiscard]] Outcome Run(
        const std::vector<std::string>& args, const InstallFolder& folder, const std::string& website);

    const std::string& CommandArgument() const { return m_argument; }

private:
    IPlatform& m_platform;
    IPrompter& m_prompter;
    std::vector<std::function<void()>> m_loaders;
    std::string m_argument;
};

// What the refresh of the launcher at exit did.
enum class LauncherRefresh {
    NoneDelivered, // no data/<launcher>
    Current, // the delivered launcher is the installed one
    Installed, // copied over the installed one
    Failed, // it differs and could not be copied (the installed one is left whole)
};
// At exit: installs a launcher delivered as data/<launcher> over <launcher>
// when their digests differ.
[[nodiscard]] LauncherRefresh RefreshLauncher(const InstallFolder& folder, const std::string& launcherName);

} // namespace vantor
