#include "games/resolver.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/program_folder.h"
#include "core/charsets.h"
#include "core/companion_record.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "net/page_text.h"
#include "net/transfer.h"

#include <cstdio>
#include <memory>
#include <utility>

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
    // Only the first start marker is tried, and out keeps its old value on failure.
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
    // Item and heading ends are turned into markers before the tags go, as they are the only
    // breaks to survive. "<li>Jump</li><li>Run</li>" becomes "Jump***BR***Run***BR***", and
    // NormalizeReadme later makes line breaks of the markers.
    block = ReplaceAll(std::move(block), "</li>", "***BR***");
    block = ReplaceAll(std::move(block), "</h3>", "***BR***");
    for (;;) {
        const std::size_t open = block.find('<');
        if (open == std::string::npos)
            break;
        const std::size_t close = block.find('>', open);
        if (close == std::string::npos) {
            // A tag that is never closed takes the rest of the block with it.
            block.resize(open);
            break;
        }
        block.erase(open, close - open + 1);
    }
    // The data file holds the readme as one line under its key, so real line breaks and tabs
    // become blanks.
    for (char& c : block)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return std::string(TrimBlanks(block));
}

std::string loadError() { return Gbk("加载出错,请稍候再试"); }

NativePath gameDataPath(const InstallFolder& folder, const std::string& pageUrl)
{
    return folder.GameData() / (HexName(pageUrl) + ".ini");
}

NativePath gameFilePath(const InstallFolder& folder, const std::string& flashUrl)
{
    return folder.GameData() / (HexName(flashUrl) + ".swf");
}

std::string rewritePageUrl(const PortalSettings& portals, const std::string& pageUrl)
{
    std::string p = pageUrl;
    if (OccursPastStart(p, portals.markerB))
        p = ReplaceAll(p, ".htm", "_2.htm");
    if (OccursPastStart(p, portals.markerC))
        p = ReplaceAll(p, ".htm", "_play.htm");
    if (OccursPastStart(p, portals.markerD))
        p = ReplaceAll(p, ".htm", "_play.htm");
    if (OccursPastStart(p, portals.markerA))
        p = ReplaceAll(p, "/flash/", "/swf/");
    return p;
}

std::string extractFlashUrl(
    const PortalSettings& portals, const std::string& text, const std::string& pageUrl, std::string& readme)
{
    readme = "NONE";
    std::string value;
    if (OccursPastStart(pageUrl, portals.markerA)) {
        std::string block;
        if (between(text, kReadmeStart, kReadmeEnd, block))
            readme = readmeText(block);
        if (between(text, kGamePathStart, "\"", value))
            return value;
    }
    if (OccursPastStart(pageUrl, portals.markerC) && between(text, kFileNameStart, "'", value))
        return value;
    if (OccursPastStart(pageUrl, portals.markerD) && between(text, kFileNameStart, "'", value))
        return portals.fileServerD + value;
    return {};
}

GameResolution failed(GameResolved what, NativePath dataPath)
{
    GameResolution r;
    r.what = what;
    r.dataPath = std::move(dataPath);
    r.message = loadError();
    return r;
}

// The page and the game file, on the job's thread: what it reads of the
// resolver is a copy of its own.
GameResolution fetchGame(const PortalSettings& portals, const InstallFolder& folder, const std::string& pageUrl,
    JobContext<DownloadNews>& job)
{
    NativePath dataFile = gameDataPath(folder, pageUrl);
    std::string readme = "NONE";
    std::string flashUrl;
    // The page and the game file come over one connection where they share a server.
    const auto connection = std::make_shared<CWebDownloader>();
    if (!portals.fileServerA.empty() && pageUrl.find(portals.fileServerA) != std::string::npos) {
        flashUrl = pageUrl;
    } else {
        const std::string fetched = rewritePageUrl(portals, pageUrl);
        const TransferOutcome page = RunTransfer({.caption = Gbk("获取游戏信息..."),
                                                     .mode = TransferMode::Text,
                                                     .url = fetched,
                                                     .limits = portals.limits,
                                                     .connection = connection},
            job);
        if (page.stopped)
            return GameResolution::StoppedByUser();
        CPageText text;
        text.SetText(page.text);
        (void)text.NormalizeToGbk(); // a page that tells no character set is read as GBK, as it came
        flashUrl = extractFlashUrl(portals, text.Text(), fetched, readme);
    }
    if (flashUrl.empty())
        return failed(GameResolved::NoGameFile, std::move(dataFile));
    NativePath gameFile = gameFilePath(folder, flashUrl);
    (void)fs::RemoveFile(gameFile); // none there is the usual case; the download replaces it by a rename
    const TransferOutcome download = RunTransfer({.caption = Gbk("首次使用,加载游戏数据..."),
                                                     .mode = TransferMode::File,
                                                     .url = flashUrl,
                                                     .destination = gameFile,
                                                     .limits = portals.limits,
                                                     .connection = connection},
        job);
    // A stopped, failed, cut-short or error-status download resolves nothing
    // and leaves no file (a stop may come just after the file arrived).
    if (download.stopped || download.downloadResult != DownloadResult::Ok || !FileExists(gameFile)) {
        (void)fs::RemoveFile(gameFile); // a partial file is not renamed into place: none is the usual case
        if (download.stopped)
            return GameResolution::StoppedByUser();
        return failed(GameResolved::DownloadFailed, std::move(dataFile));
    }
    GameResolution r;
    r.what = GameResolved::Downloaded;
    r.game.flashUrl = std::move(flashUrl);
    r.game.readme = std::move(readme);
    r.dataPath = std::move(dataFile);
    r.gameFile = std::move(gameFile);
    return r;
}

const char* const kProgramGameArgument = "orgZdwgNhedIhqeokRL";

// What a program game comes to once its download is over, or stopped.
std::string installFailedText() { return Gbk("下载安装文件失败,可能是网络连接不正常.请稍候再试"); }

ProgramGameOutcome programGameAfter(ProgramGameState state, NativePath program)
{
    ProgramGameOutcome outcome {state, std::move(program), {}};
    if (!FileExists(outcome.program))
        outcome.message = installFailedText();
    return outcome;
}

// A program game's id names its folder and its program in the data folder:
// one plain name, which stays one name as a path (no separator, no climb).
bool isProgramGameId(const std::string& id)
{
    return IsPlainName(id) && NativePath::FromProgramText(id).Bytes().find('/') == std::string::npos;
}

} // namespace

GameResolution GameResolution::StoppedByUser()
{
    GameResolution r;
    r.what = GameResolved::Stopped;
    r.message = loadError();
    return r;
}

bool OccursPastStart(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    // An empty marker matches nothing, so a portal without one is never chosen.
    return !marker.empty() && at != std::string::npos && at > 0;
}

PortalSettings PortalSettings::From(const Settings& s)
{
    return {s.portalAMarker, s.portalBMarker, s.portalCMarker, s.portalDMarker, s.portalAFileServer,
        s.portalDFileServer, s.limits};
}

GameResolver::GameResolver(PortalSettings portals, InstallFolder folder, IPlatform& platform)
    : m_portals(std::move(portals)), m_folder(std::move(folder)), m_platform(platform)
{
}

NativePath GameResolver::GameDataPath(const std::string& pageUrl) const { return gameDataPath(m_folder, pageUrl); }

NativePath GameResolver::GameFilePath(const std::string& flashUrl) const { return gameFilePath(m_folder, flashUrl); }

NativePath GameResolver::ProgramGamePath(const std::string& id) const
{
    return m_folder.DataFile("game_" + id + "/" + id + ".exe");
}

std::string GameResolver::RewritePageUrl(const std::string& pageUrl) const
{
    return rewritePageUrl(m_portals, pageUrl);
}

std::string GameResolver::ExtractFlashUrl(
    const std::string& text, const std::string& pageUrl, std::string& readme) const
{
    return extractFlashUrl(m_portals, text, pageUrl, readme);
}

ResolverTask<GameResolution> GameResolver::ResolveGame(const std::string&, const std::string& pageUrl) const
{
    ResolverTask<GameResolution> task;
    const NativePath dataFile = GameDataPath(pageUrl);
    if (GameDataFile known = GameDataFile::Load(dataFile); !known.flashUrl.empty()) {
        // Resolved once, for good; a game file deleted since is an error to report.
        NativePath gameFile = GameFilePath(known.flashUrl);
        if (!FileExists(gameFile)) {
            task.now = failed(GameResolved::FileGone, dataFile);
            return task;
        }
        task.now = GameResolution {GameResolved::Known, std::move(known), dataFile, std::move(gameFile), {}};
        return task;
    }
    const bool direct = !m_portals.fileServerA.empty() && pageUrl.find(m_portals.fileServerA) != std::string::npos;
    task.caption = direct ? Gbk("首次使用,加载游戏数据...") : Gbk("获取游戏信息...");
    task.work = [portals = m_portals, folder = m_folder, pageUrl](
                    JobContext<DownloadNews>& job) { return fetchGame(portals, folder, pageUrl, job); };
    task.stopped = &GameResolution::StoppedByUser;
    return task;
}

std::string GameResolver::ClearGameData(const std::string& pageUrl) const
{
    const NativePath dataFile = GameDataPath(pageUrl);
    const std::string flashUrl = GameDataFile::Load(dataFile).flashUrl;
    std::string notice;
    if (!flashUrl.empty()) {
        (void)fs::RemoveFile(GameFilePath(flashUrl)); // one already gone is cleared too
        notice = Gbk("清除游戏下载数据成功");
    } else {
        notice = Gbk("游戏数据不存在");
    }
    (void)fs::RemoveFile(dataFile); // one already gone is cleared too
    return notice;
}

ResolverTask<ProgramGameOutcome> GameResolver::PrepareProgramGame(
    const std::string& title, const std::string& id, const std::string& archiveUrl, const std::string& md5) const
{
    ResolverTask<ProgramGameOutcome> task;
    // An id that is no plain name is neither fetched nor started: its path
    // would lie outside the data folder.
    if (!isProgramGameId(id)) {
        task.now = ProgramGameOutcome {ProgramGameState::NotInstalled, {}, installFailedText()};
        return task;
    }
    NativePath exe = ProgramGamePath(id);
    std::string digest;
    (void)FileDigest(exe, digest); // a program not there has no digest: it is fetched
    if (md5 == digest) {
        task.now = ProgramGameOutcome {ProgramGameState::Current, std::move(exe), {}};
        return task;
    }
    TransferRequest request {.caption = Gbk("下载 ") + title + Gbk(" 游戏文件"),
        .mode = TransferMode::Archive,
        .url = archiveUrl,
        .expectedDigest = md5,
        .destination = exe,
        .workFolder = m_folder.Data(),
        .limits = m_portals.limits};
    task.caption = request.caption;
    task.work = [request = std::move(request)](JobContext<DownloadNews>& job) {
        CreateFolderPath(request.destination);
        const TransferOutcome transfer = RunTransfer(request, job);
        if (transfer.stopped)
            return programGameAfter(ProgramGameState::Stopped, request.destination);
        return programGameAfter(
            transfer.installed ? ProgramGameState::Installed : ProgramGameState::NotInstalled, request.destination);
    };
    // After a stop, an older program that is there still starts.
    task.stopped = [exe] { return programGameAfter(ProgramGameState::Stopped, exe); };
    return task;
}

bool GameResolver::StartProgramGame(const ProgramGameOutcome& prepared)
{
    if (!prepared.Startable())
        return false;
    if (!m_platform.StartProgram(prepared.program, {kProgramGameArgument}, m_folder.Root())) {
        std::fprintf(stderr, "vantorhub: the program game %s could not be started\n",
            EscapedName(prepared.program.Bytes()).c_str());
        return false;
    }
    return true;
}

} // namespace vantor
