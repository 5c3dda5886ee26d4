/*
 * Decides how the main program starts and does its file work at start and exit. ChooseDrawing's
 * result reaches BrowserEngineFlags through main, before the application object exists.
 * StartupSequence::Run then checks the arguments and either refuses with a message or runs the
 * loaders. RefreshLauncher stands apart and is called at exit.
 */
#include "hub/startup.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/program_folder.h"
#include "core/charsets.h"

#include <cstdio>

namespace vantor {

std::string FirstPlainArgument(const std::vector<std::string>& args)
{
    for (const auto& arg : args)
        if (!arg.empty() && arg[0] != '-' && arg[0] != '/')
            return arg;
    return {};
}

std::string BrowserEngineFlags(const std::string& fromEnvironment, bool root, bool drawInSoftware)
{
    // For root with an empty environment and software drawing the result is "--no-sandbox
    // --no-unsandboxed-zygote --disable-gpu".
    std::string flags = fromEnvironment.empty() && root ? "--no-sandbox" : fromEnvironment;
    std::vector<const char*> own {"--no-unsandboxed-zygote"};
    if (drawInSoftware)
        own.push_back("--disable-gpu");
    for (const char* flag : own) {
        // The added spaces make only whole flags match: "--disable-gpu-compositing" does not stop
        // "--disable-gpu" from being added.
        if ((" " + flags + " ").find(std::string(" ") + flag + " ") != std::string::npos)
            continue;
        if (!flags.empty())
            flags += ' ';
        flags += flag;
    }
    return flags;
}

Drawing ChooseDrawing(const std::function<bool()>& emulatedOnly, const std::string& glIntegration,
    const std::string& quickBackend, const std::string& rhiBackend)
{
    // leaveOpenGlOut stays false as the variable already says "none"; main would otherwise unset
    // the user's own value once the display is open.
    if (glIntegration == "none")
        return {true, false}; // no OpenGL to be had: software, or nothing draws
    // A named integration such as "xcb_egl" gives {true, false}, so main leaves that variable
    // alone.
    if (quickBackend == "software")
        return {true, glIntegration.empty()};
    if (!glIntegration.empty() || !quickBackend.empty() || !rhiBackend.empty())
        return {};
    // Asked last, since main's probe opens the display: a drawing named in the environment spares
    // that work.
    const bool emulated = emulatedOnly();
    return {emulated, emulated};
}

std::string MissingRunMessage(const std::string& website, const std::string& launcherName)
{
    return Gbk("文件出错, 请从官网下载原版游戏") + "\n" + Gbk("官网地址: ") + website + " \n" + Gbk("启动游戏时请运行 ")
        + launcherName;
}

StartupSequence::Outcome StartupSequence::Run(
    const std::vector<std::string>& args, const InstallFolder& folder, const std::string& website)
{
    // Made before the argument test, so a refused start creates the folder too.
    CreateFolderPath(folder.GameData());

    m_argument = FirstPlainArgument(args);
    // With no plain argument m_argument is empty and the start is refused; {"-x", "run"} proceeds,
    // as the option is skipped.
    if (m_argument.find("run") == std::string::npos) {
        // The message names the website too: a desktop that opens no page is only logged.
        if (!m_platform.OpenUrl(website))
            std::fprintf(stderr, "vantorhub: the website could not be opened in the desktop's browser\n");
        m_prompter.ShowMessage(MissingRunMessage(website, ExecutableName("vantorgo")));
        return Outcome::Refused;
    }
    for (const auto& load : m_loaders)
        load();
    return Outcome::Proceed;
}

LauncherRefresh RefreshLauncher(const InstallFolder& folder, const std::string& launcherName)
{
    const NativePath delivered = folder.Data() / launcherName;
    const NativePath installed = folder.Root() / launcherName;
    if (!FileExists(delivered))
        return LauncherRefresh::NoneDelivered;
    std::string newDigest;
    std::string oldDigest;
    // One not there has no digest (and differs from one that is).
    (void)FileDigest(delivered, newDigest);
    (void)FileDigest(installed, oldDigest);
    if (DigestsEqual(newDigest, oldDigest))
        return LauncherRefresh::Current;
    // The delivered file stays in data/, so after a successful copy the next exit finds equal
    // digests and copies nothing.
    return CopyFileAtomic(delivered, installed) ? LauncherRefresh::Installed : LauncherRefresh::Failed;
}

} // namespace vantor
