#include "hub/startup.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/program_folder.h"
#include "core/charsets.h"

namespace vantor {

std::string FirstPlainArgument(const std::vector<std::string>& args)
{
    for (const auto& arg : args)
        if (!arg.empty() && arg[0] != '-' && arg[0] != '/')
            return arg;
    return {};
}

std::string BrowserEngineFlags(const std::string& fromEnvironment, bool root)
{
    std::string flags = fromEnvironment.empty() && root ? "--no-sandbox" : fromEnvironment;
    for (const char* own : {"--no-unsandboxed-zygote"}) {
        if ((" " + flags + " ").find(std::string(" ") + own + " ") != std::string::npos)
            continue;
        if (!flags.empty())
            flags += ' ';
        flags += own;
    }
    return flags;
}

std::string MissingRunMessage(const std::string& website, const std::string& launcherName)
{
    return Gbk("文件出错, 请从官网下载原版游戏") + "\n" + Gbk("官网地址: ") + website + " \n" + Gbk("启动游戏时请运行 ")
        + launcherName;
}

StartupSequence::Outcome StartupSequence::Run(const std::vector<std::string>& args, const InstallFolder& folder)
{
    CreateFolderPath(folder.GameData());

    m_argument = FirstPlainArgument(args);
    if (m_argument.find("run") == std::string::npos) {
        const std::string website = Settings::ForInstallation(folder).Get(settings::Website);
        m_platform.OpenUrl(website);
        m_prompter.ShowMessage(MissingRunMessage(website, ExecutableName("vantorgo")));
        return Outcome::Refused;
    }
    for (const auto& load : m_loaders)
        load();
    return Outcome::Proceed;
}

bool RefreshLauncher(const InstallFolder& folder, const std::string& launcherName)
{
    const std::string delivered = folder.Data() + launcherName;
    const std::string installed = folder.File(launcherName);
    if (!FileExists(delivered))
        return false;
    std::string newDigest;
    std::string oldDigest;
    FileDigest(delivered, newDigest);
    FileDigest(installed, oldDigest);
    if (DigestsEqual(newDigest, oldDigest))
        return false;
    return CopyFileAtomic(delivered, installed);
}

} // namespace vantor
