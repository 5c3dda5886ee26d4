#include "games/resolver.h"

#include "common/file_io.h"
#include "common/md5.h"
#include "common/program_folder.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "net/page_text.h"

#include <cstdio>

namespace vantor {

namespace {

const char* const kReadmeStart = "<ol class=\"play-step\">";
const char* const kReadmeEnd = "<!-- box-bd -->";
const char* const kGamePathStart = "_gamepath = \"";
const char* const kFileNameStart = "var game_filename='";

// The text between a start marker (found past position 0) and an end marker,
// when it is longer than 5 bytes.
bool between(const std::string& text, const std::string& start, const std::string& end, std::string& out)
{
    const std::size_t s = text.find(start);
    if (s == std::string::npos || s == 0)
        return false;
    const std::size_t b = s + start.size();
    const std::size_t e = text.find(end, b);
    if (e == std::string::npos || e - b <= 5)
        return false;
    out = text.substr(b, e - b);
    return true;
}

std::string readmeText(std::string block)
{
    block = ReplaceAll(std::move(block), "</li>", "***BR***");
    block = ReplaceAll(std::move(block), "</h3>", "***BR***");
    for (;;) {
        const std::size_t open = block.find('<');
        if (open == std::string::npos)
            break;
        const std::size_t close = block.find('>', open);
        if (close == std::string::npos) {
            block.resize(open);
            break;
        }
        block.erase(open, close - open + 1);
    }
    for (char& c : block)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return std::string(TrimBlanks(block));
}

std::string loadError() { return Gbk("加载出错,请稍候再试"); }

} // namespace

bool OccursPastStart(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    return !marker.empty() && at != std::string::npos && at > 0;
}

PortalSettings PortalSettings::From(const Settings& s)
{
    return {s.Get(settings::PortalAMarker), s.Get(settings::PortalBMarker), s.Get(settings::PortalCMarker),
        s.Get(settings::PortalDMarker), s.Get(settings::PortalAFileServer), s.Get(settings::PortalDFileServer),
        s.Limits()};
}

GameResolver::GameResolver(
    PortalSettings portals, InstallFolder folder, ITransferRunner& transfers, IPrompter& prompter, IPlatform& platform)
    : m_portals(std::move(portals)),
      m_folder(std::move(folder)),
      m_transfers(transfers),
      m_prompter(prompter),
      m_platform(platform)
{
}

std::string GameResolver::GameDataPath(const std::string& pageUrl) const
{
    return m_folder.GameData() + HexName(pageUrl) + ".ini";
}

std::string GameResolver::GameFilePath(const std::string& flashUrl) const
{
    return m_folder.GameData() + HexName(flashUrl) + ".swf";
}

std::string GameResolver::ProgramGamePath(const std::string& id) const
{
    return m_folder.Data() + "game_" + id + "/" + id + ".exe";
}

std::string GameResolver::RewritePageUrl(const std::string& pageUrl) const
{
    std::string p = pageUrl;
    if (OccursPastStart(p, m_portals.markerB))
        p = ReplaceAll(p, ".htm", "_2.htm");
    if (OccursPastStart(p, m_portals.markerC))
        p = ReplaceAll(p, ".htm", "_play.htm");
    if (OccursPastStart(p, m_portals.markerD))
        p = ReplaceAll(p, ".htm", "_play.htm");
    if (OccursPastStart(p, m_portals.markerA))
        p = ReplaceAll(p, "/flash/", "/swf/");
    return p;
}

std::string GameResolver::ExtractFlashUrl(
    const std::string& text, const std::string& pageUrl, std::string& readme) const
{
    readme = "NONE";
    std::string value;
    if (OccursPastStart(pageUrl, m_portals.markerA)) {
        std::string block;
        if (between(text, kReadmeStart, kReadmeEnd, block))
            readme = readmeText(block);
        if (between(text, kGamePathStart, "\"", value))
            return value;
    }
    if (OccursPastStart(pageUrl, m_portals.markerC) && between(text, kFileNameStart, "'", value))
        return value;
    if (OccursPastStart(pageUrl, m_portals.markerD) && between(text, kFileNameStart, "'", value))
        return m_portals.fileServerD + value;
    return {};
}

std::optional<GameDataFile> GameResolver::ResolveGame(const std::string&, const std::string& pageUrl)
{
    const std::string dataFile = GameDataPath(pageUrl);
    if (GameDataFile known = GameDataFile::Load(dataFile); !known.flashUrl.empty()) {
        // Resolved once, for good; a game file deleted since is an error to report.
        if (FileExists(GameFilePath(known.flashUrl)))
            return known;
        m_prompter.ShowMessage(loadError());
        return std::nullopt;
    }
    std::string readme = "NONE";
    std::string flashUrl;
    // The page and the game file come over one connection where they share a server.
    const auto connection = std::make_shared<CWebDownloader>();
    if (!m_portals.fileServerA.empty() && pageUrl.find(m_portals.fileServerA) != std::string::npos) {
        flashUrl = pageUrl;
    } else {
        const std::string fetched = RewritePageUrl(pageUrl);
        const TransferOutcome page = m_transfers.Run({.caption = Gbk("获取游戏信息..."),
            .mode = TransferMode::Text,
            .url = fetched,
            .limits = m_portals.limits,
            .connection = connection});
        CPageText text;
        text.SetText(page.text);
        (void)text.NormalizeToGbk(); // a page that tells no character set is read as GBK, as it came
        if (!page.stopped)
            flashUrl = ExtractFlashUrl(text.Text(), fetched, readme);
    }
    if (!flashUrl.empty()) {
        const std::string gameFile = GameFilePath(flashUrl);
        std::remove(ToNativePath(gameFile).c_str());
        const TransferOutcome download = m_transfers.Run({.caption = Gbk("首次使用,加载游戏数据..."),
            .mode = TransferMode::File,
            .url = flashUrl,
            .destination = gameFile,
            .limits = m_portals.limits,
            .connection = connection});
        // A stopped, failed, cut-short or error-status download resolves nothing
        // and leaves no file (a stop may come just after the file arrived).
        if (download.stopped || download.downloadResult != DownloadResult::Ok) {
            std::remove(ToNativePath(gameFile).c_str());
            flashUrl.clear();
        }
    }
    if (flashUrl.empty() || !FileExists(GameFilePath(flashUrl))) {
        m_prompter.ShowMessage(loadError());
        return std::nullopt;
    }
    GameDataFile resolved;
    resolved.flashUrl = flashUrl;
    resolved.readme = readme;
    // The data file only spares the next start the page's transfer.
    if (!WriteFileAtomic(dataFile, resolved.Serialize()))
        std::fprintf(stderr, "vantorhub: a game's data file could not be written; its page is read again next time\n");
    return resolved;
}

std::string GameResolver::ClearGameData(const std::string& pageUrl) const
{
    const std::string dataFile = GameDataPath(pageUrl);
    const std::string flashUrl = GameDataFile::Load(dataFile).flashUrl;
    std::string notice;
    if (!flashUrl.empty()) {
        std::remove(ToNativePath(GameFilePath(flashUrl)).c_str());
        notice = Gbk("清除游戏下载数据成功");
    } else {
        notice = Gbk("游戏数据不存在");
    }
    std::remove(ToNativePath(dataFile).c_str());
    return notice;
}

GameResolver::ProgramStart GameResolver::RunProgramGame(
    const std::string& title, const std::string& id, const std::string& archiveUrl, const std::string& md5)
{
    const std::string exe = ProgramGamePath(id);
    std::string digest;
    FileDigest(exe, digest);
    if (md5 != digest) {
        CreateFolderPath(exe);
        // What is there afterwards decides, as for the launcher's files: a
        // program that did not come leaves the one before it in use.
        (void)m_transfers.Run({.caption = Gbk("下载 ") + title + Gbk(" 游戏文件"),
            .mode = TransferMode::Archive,
            .url = archiveUrl,
            .expectedDigest = md5,
            .destination = exe,
            .workFolder = m_folder.Data(),
            .limits = m_portals.limits});
        if (!FileExists(exe)) {
            m_prompter.ShowMessage(Gbk("下载安装文件失败,可能是网络连接不正常.请稍候再试"));
            return ProgramStart::Failed;
        }
    }
    if (!m_platform.StartProgram(exe, {"orgZdwgNhedIhqeokRL"}, m_folder.Root())) {
        std::fprintf(stderr, "vantorhub: the program game %s could not be started\n", ToNativePath(exe).c_str());
        return ProgramStart::Failed;
    }
    return ProgramStart::Started;
}

} // namespace vantor
