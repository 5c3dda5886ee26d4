#include "companions/companion.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/program_folder.h"
#include "common/release_signature.h"
#include "common/xdg_folders.h"
#include "common/zip_extract.h"
#include "companions/package.h"
#include "core/charsets.h"
#include "core/registry_key.h"
#include "core/release_trust.h"
#include "core/section_file.h"
#include "core/setup_reply_keys.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace vantor {

namespace {

// The value of a companion's record that names the folder it is installed in.
constexpr const char* kInstalledPathValue = "path";

// Tells the user that the install failed, perhaps because the disk is full or the program lacks
// rights. InstallCompanion shows it both when the release cannot be recorded and when unpacking
// fails.
std::string installFailedText()
{
    return Gbk("软件安装失败,可能是:") + "\r\n" + Gbk("  1.磁盘己满") + "\r\n"
        + Gbk("  2.程序权限不够(win7用户请用管理员权限启动软件[在软件图标上点右键,"
              "选择用管理员权限运行软件即可])");
}

} // namespace

// The id must match a key exactly. "vaultkit" gives the website followed by "/pelbox", so the page
// need not be named like the id; an id not in the table gives the website itself.
std::string CompanionHomePage(std::string_view website, std::string_view id)
{
    static constexpr std::pair<std::string_view, std::string_view> kPages[]
        = {{"ferrow", "/ferrow"}, {"vaultkit", "/pelbox"}, {"scrollnook", "/scrollnook"}, {"sweepkit", "/sweepkit"}};
    for (const auto& [key, path] : kPages)
        if (id == key)
            return std::string(website) + std::string(path);
    return std::string(website);
}

NativePath ProgramFilesFolder() { return XdgFolders::FromEnvironment().dataHome / "vantor/programs/"; }

// The id and the name are encoded one by one, so that a character such as "&" in a name does not
// start another query field.
std::string CompanionManifestUrl(std::string_view setupService, std::string_view id, std::string_view name)
{
    return std::string(setupService) + "/setup/getinfo.asp?v=1&id=" + UrlEncodeStrict(id)
        + "&name=" + UrlEncodeStrict(name);
}

std::optional<CompanionManifest> ReadCompanionManifest(
    const std::string& reply, const NativePath& programFolder, const NativePath& programsFolder)
{
    if (reply.find(setup_reply::End) == std::string::npos)
        return std::nullopt;
    CSectionFile file;
    file.Reader().SetText(reply);
    std::istringstream fields(file.GetValue(setup_reply::File.marker));
    CompanionManifest m;
    std::string localPath;
    if (!(fields >> m.digest >> localPath >> m.url))
        return std::nullopt;
    // Signed replies add fields of their own; readers of three fields ignore them.
    std::string more;
    std::getline(fields, more);
    const SignedFile signedFile = ReadSignedFileFields(more);
    m.sha256 = signedFile.sha256;
    m.length = signedFile.length;
    // The widths the reply's fields are read with.
    m.digest.resize(std::min<std::size_t>(m.digest.size(), 49));
    localPath.resize(std::min<std::size_t>(localPath.size(), 254));
    m.url.resize(std::min<std::size_t>(m.url.size(), 254));
    // LOCAL_PATH and PROGRESS_PATH name the program folder and the programs
    // folder; the package is stored only inside one of them: a reply cannot
    // name a file elsewhere.
    const std::pair<std::string_view, const NativePath*> kFolders[]
        = {{"LOCAL_PATH", &programFolder}, {"PROGRESS_PATH", &programsFolder}};
    for (const auto& [word, folder] : kFolders) {
        if (!localPath.starts_with(word))
            continue;
        // The rest is the reply's text (GBK, either separator).
        std::string rest = localPath.substr(word.size());
        rest.erase(0, rest.find_first_not_of("/\\"));
        if (!IsSafeEntryName(rest))
            return std::nullopt;
        m.folder = *folder;
        m.entry = NativePath::FromProgramText(rest).Bytes();
        m.localPath = *folder / m.entry;
        return m;
    }
    return std::nullopt;
}

// RegisterShortcuts and FindInstalledCompanion both build the key here; a change of the path makes
// companions installed earlier look absent.
std::string CompanionKeyPath(std::string_view id) { return "software\\orvane\\" + std::string(id); }

void RegisterShortcuts(IPlatform& platform, const NativePath& installFolder, const NativePath& program,
    const NativePath& uninstaller, const Companion& companion)
{
    // Neither stops the installation: the program is there and starts.
    if (!platform.CreateShortcuts({companion.id, companion.name, installFolder, program, uninstaller}))
        std::cerr << "vantorhub: the desktop launchers of " << companion.id << " could not be written\n";
    CRegistryKey key(platform.Registry());
    key.SetRoot(RegistryRoot::LocalMachine);
    bool recorded = key.CreateKey(CompanionKeyPath(companion.id));
    recorded = key.WriteString("ver", "1.00") && recorded;
    recorded = key.WriteString(kInstalledPathValue, installFolder.ToSettingText()) && recorded;
    if (!recorded)
        std::cerr << "vantorhub: the registry record of " << companion.id
                  << " could not be written: it is installed again when next asked for\n";
}

// The name is joined as it stands, outside Gbk, so it must already be in the encoding that Gbk
// produces. The same holds for the other messages here that contain it.
std::string DefaultBrowserQuestion(const Companion& companion)
{
    return Gbk("是否将《") + companion.name + Gbk("》设为默认浏览器?");
}

std::string StartAtLoginQuestion(const Companion& companion)
{
    return Gbk("是否在开机时自动启动《") + companion.name + Gbk("》?");
}

void RegisterBrowserVerbs(IPlatform& platform, const NativePath& browser, const Companion& companion)
{
    static constexpr const char* kClasses[] = {"http", "htmlfile", "mhtmlfile", "InternetShortcut"};
    const std::string verb = Gbk("Ferrow浏览器");
    CRegistryKey key(platform.Registry());
    key.SetRoot(RegistryRoot::ClassesRoot);
    bool verbs = true;
    for (const char* cls : kClasses)
        verbs = key.CreateKey(std::string(cls) + "\\shell\\" + verb + "\\command") && verbs;
    for (const char* cls : kClasses) {
        verbs = key.OpenKey(std::string(cls) + "\\shell\\" + verb + "\\command", 0) && verbs;
        verbs = key.WriteString("", "\"" + browser.ToSettingText() + "\" \"%1\"") && verbs;
        verbs = key.OpenKey(std::string(cls) + "\\shell", 0) && verbs;
        verbs = key.WriteString("", verb) && verbs;
    }
    if (!verbs)
        std::cerr << "vantorhub: the web page verbs of " << companion.id << " could not be written to the registry\n";
    if (!platform.SetWebBrowser(companion.id, companion.name, browser))
        std::cerr << "vantorhub: " << companion.id << " could not be made the desktop's web browser\n";
}

void RegisterRunAtLogon(IPlatform& platform, const NativePath& tray)
{
    CRegistryKey key(platform.Registry());
    key.SetRoot(RegistryRoot::LocalMachine);
    bool recorded = key.CreateKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    recorded = key.WriteString("boxrun09", "\"" + tray.ToSettingText() + "\"") && recorded;
    if (!recorded)
        std::cerr << "vantorhub: the tray program's Run value could not be written to the registry\n";
    if (!platform.StartAtLogon("boxrun09", "boxtray", tray))
        std::cerr << "vantorhub: the tray program's autostart entry could not be written\n";
}

void StartTreasureBoxTimer(IPlatform& platform, const NativePath& folder)
{
    // The companion's own files, named as its package lays them out.
    (void)fs::RemoveFile(folder / "data/rcno.ini"); // none there is the usual case
    const NativePath flag = folder / "data/setupflag.txt";
    if (!WriteFileAtomic(flag, flag.ToSettingText()))
        std::fprintf(stderr, "vantorhub: the companion's setup flag could not be written\n");
    if (!platform.StartProgram(folder / "data/pelboxtimer.exe", {"/ServerRun"}, folder))
        std::cerr << "vantorhub: the companion's timer program could not be started\n";
}

CompanionInstaller::CompanionInstaller(
    Settings settings, InstallFolder programFolder, NativePath programsFolder, Services services)
    : m_settings(std::move(settings)),
      m_programFolder(std::move(programFolder)),
      m_programsFolder(std::move(programsFolder)),
      m_services(std::move(services))
{
}

void CompanionInstaller::RunCompanion(const Companion& companion)
{
    // Its parts become parts of paths, registry keys and desktop entries.
    if (!IsPlainCompanion(companion)) {
        std::cerr << "vantorhub: a companion whose name, id or program is not a plain name is ignored\n";
        return;
    }
    if (FindInstalledCompanion(companion.id, companion.program) != CompanionResult::Done)
        (void)InstallCompanion(companion); // however it ends, the user has been told
}

CompanionResult CompanionInstaller::FindInstalledCompanion(const std::string& id, const std::string& program)
{
    CRegistryKey key(m_services.platform.Registry());
    key.SetRoot(RegistryRoot::LocalMachine);
    if (!key.OpenKey(CompanionKeyPath(id), 1))
        return CompanionResult::NotObtained; // no record: nowhere to look
    // The folder as the install wrote it (GB18030), and the program's plain name.
    const NativePath path = NativePath::FromSettingText(key.ReadString(kInstalledPathValue, ""));
    const NativePath file = path / NativePath::FromProgramText(program).Bytes();
    if (path.empty() || !FileExists(file))
        return CompanionResult::NotObtained;
    // The program is there: installing it again would not make it start.
    if (!m_services.platform.StartProgram(file, {}, path))
        std::cerr << "vantorhub: the installed companion " << id << " could not be started\n";
    return CompanionResult::Done;
}

CompanionResult CompanionInstaller::sendToWebsite(const Companion& companion)
{
    const std::string page = CompanionHomePage(m_settings.website, companion.id);
    m_services.prompter.ShowMessage(Gbk("请到Dovetal网官网去下载安装《") + companion.name + Gbk("》") + "\r\n" + page);
    if (m_services.openPage)
        m_services.openPage(page);
    return CompanionResult::NotObtained;
}

CompanionResult CompanionInstaller::InstallCompanion(const Companion& companion)
{
    IPrompter& prompter = m_services.prompter;
    TransferRequest ask;
    ask.caption = Gbk("安装 - ") + companion.name;
    ask.mode = TransferMode::TextAlt;
    ask.url = CompanionManifestUrl(m_settings.setupService, companion.id, companion.name);
    ask.limits = m_settings.limits;
    // The reply and the package come over one connection where they share a server.
    ask.connection = std::make_shared<CWebDownloader>();
    const TransferOutcome reply = m_services.transfers.Run(ask);
    std::optional<CompanionManifest> manifest
        = reply.stopped ? std::nullopt : ReadCompanionManifest(reply.text, m_programFolder.Root(), m_programsFolder);
    if (!reply.unreadable.empty()) {
        std::cerr << "vantorhub: the setup reply for " << companion.id << " " << reply.unreadable << "\n";
        manifest.reset();
    }
    // With a publisher's key configured, a reply counts as one without its
    // end marker unless the key signed it for this very companion, with a
    // serial not below the last one installed, and names the package's
    // SHA-256 and length.
    // A lowest serial that is no whole number is the launcher's to tell.
    const NativePath root = fs::CanonicalFolder(m_programFolder.Root());
    ReleaseTrust trust(m_settings.updatePublicKey, &m_services.platform.Registry(), root,
        static_cast<unsigned long long>(m_settings.minReleaseSerial), root / InstallFolder::kTrustRecord);
    std::optional<ReleaseTrust::CompanionRelease> release;
    if (manifest && trust.Enabled()) {
        std::string why;
        std::string installed; // the manifest the installation runs; none: the record alone
        (void)ReadFileBytes(m_programFolder.MainHtm(), installed);
        release = trust.CheckCompanion(reply.text, companion.id, why, installed);
        if (release && !SignedFile {manifest->sha256, manifest->length}.Complete())
            why = "the setup reply does not name the package's SHA-256 and length";
        if (!why.empty()) {
            std::cerr << "vantorhub: the setup reply for " << companion.id << " was refused: " << why << "\n";
            manifest.reset();
        }
    }
    // The package's folders are made below its folder one name at a time: a
    // link on the way, which would carry the package (and the removal of a
    // stale one) elsewhere, refuses the reply.
    if (manifest) {
        const std::size_t slash = manifest->entry.rfind('/');
        CreateFolderPath(manifest->folder / "");
        if (!fs::MakeFoldersBelow(manifest->folder,
                slash == std::string::npos ? std::string_view() : std::string_view(manifest->entry).substr(0, slash))) {
            std::cerr << "vantorhub: the setup reply for " << companion.id
                      << " names a package behind a link or where no folder can be made\n";
            manifest.reset();
        }
    }
    if (!manifest)
        return sendToWebsite(companion);
    // The package as signed: its length, then its SHA-256.
    const auto packageTrusted = [&] {
        return !trust.Enabled() || FileIsSigned(manifest->localPath, {manifest->sha256, manifest->length});
    };

    std::string digest;
    if (FileExists(manifest->localPath)) {
        if (FileDigest(manifest->localPath, digest) != 0 || digest != manifest->digest || !packageTrusted()) {
            std::cerr << "vantorhub: the package of " << companion.id << " kept from before "
                      << (digest != manifest->digest ? "does not have the MD5 its setup reply names"
                                                     : "is not the length and SHA-256 its setup reply signed")
                      << ": it is fetched again\n";
            (void)fs::RemoveFile(manifest->localPath); // the download replaces it anyway, by a rename
            digest.clear();
        }
    }
    if (!FileExists(manifest->localPath) || digest != manifest->digest) {
        TransferRequest download;
        download.caption = Gbk("下载 ") + companion.name + Gbk(" 安装文件");
        download.mode = TransferMode::Archive;
        download.url = manifest->url;
        download.expectedDigest = manifest->digest;
        download.destination = manifest->localPath;
        download.workFolder = m_programFolder.Data();
        download.limits = m_settings.limits;
        download.connection = ask.connection;
        if (trust.Enabled()) {
            // The package is checked as it is unpacked from its archive: its
            // length (neither it nor the archive may be longer) and SHA-256.
            download.expectedLength = manifest->length;
            download.expectedSha256 = manifest->sha256;
            download.limits.maxFileBytes = ArchiveBound(manifest->length);
        }
        const TransferOutcome got = m_services.transfers.Run(download);
        if (got.stopped || got.mode != TransferMode::ArchiveDone || !got.installed
            || !FileExists(manifest->localPath)) {
            if (!got.stopped)
                std::cerr << "vantorhub: the package of " << companion.id << " was not installed: "
                          << (got.mode != TransferMode::ArchiveDone
                                     ? "its download did not come whole (result "
                                         + std::to_string(static_cast<int>(got.downloadResult)) + ")"
                                     : "its bytes are not the ones its setup reply names (MD5"
                                         + std::string(trust.Enabled() ? ", SHA-256 or length" : "") + ")")
                          << "\n";
            prompter.ShowMessage(Gbk("下载安装文件失败,可能是网络连接不正常.请稍候再试"));
            return CompanionResult::NotObtained;
        }
    }
    if (!FileExists(manifest->localPath))
        return sendToWebsite(companion);
    // The serial is remembered once its package is whole; a store that
    // cannot be written installs nothing (an older package would not be
    // refused later).
    if (release && !trust.RememberCompanion(*release)) {
        std::cerr << "vantorhub: the release of " << companion.id << " could not be recorded in the registry store\n";
        prompter.ShowMessage(installFailedText());
        return CompanionResult::Done;
    }

    prompter.ShowMessage(Gbk("首次使用《") + companion.name + Gbk("》,系统将会做相关的参数设置."));
    // The companion's name and program are plain names (IsPlainCompanion),
    // the program's text.
    const NativePath folder = m_programsFolder / (NativePath::FromProgramText(companion.name).Bytes() + "/");
    const PackageResult unpacked = UnpackPackage(manifest->localPath, folder);
    const NativePath program = folder / NativePath::FromProgramText(companion.program).Bytes();
    // A package that could not be unpacked whole (a full disk, a damaged
    // package) fails the install too.
    if (unpacked != PackageResult::Unpacked || !FileExists(program)) {
        if (unpacked != PackageResult::Unpacked)
            std::cerr << "vantorhub: the package of " << companion.id << " could not be unpacked (result "
                      << static_cast<int>(unpacked) << ")\n";
        prompter.ShowMessage(installFailedText());
        return CompanionResult::Done;
    }
    RegisterShortcuts(m_services.platform, folder, program, folder / "uninstall.exe", companion);
    // Nothing of the user's desktop changes without a word: the default
    // browser and a start at login are asked for once; "no" still installs
    // and starts the program.
    if (companion.id == "ferrow" && prompter.Ask(DefaultBrowserQuestion(companion)))
        RegisterBrowserVerbs(m_services.platform, program, companion);
    if (companion.id == "vaultkit" || companion.id == "pelbox") {
        if (FileExists(folder / "data/PelboxTimerRun.exe"))
            StartTreasureBoxTimer(m_services.platform, folder);
        else if (prompter.Ask(StartAtLoginQuestion(companion)))
            RegisterRunAtLogon(m_services.platform, folder / "boxtray.exe");
    }
    prompter.ShowMessage(Gbk("参数设置完成,启动《") + companion.name + Gbk("》"));
    if (!m_services.platform.StartProgram(program, {}, folder))
        std::cerr << "vantorhub: the companion " << companion.id << " was installed but could not be started\n";
    return CompanionResult::Done;
}

} // namespace vantor
