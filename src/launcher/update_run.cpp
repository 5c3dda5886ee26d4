#include "launcher/update_run.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/program_folder.h"
#include "common/zip_extract.h"
#include "core/charsets.h"
#include "core/settings.h"
#include "launcher/manifest_reader.h"

namespace vantor {

namespace {

constexpr int kManifestVersion = 201;
constexpr const char* kTempFile = "data_tmp.dat";
// Archives are unpacked in a folder of their own, so an entry can never land
// on an installed file before its digest is checked.
constexpr const char* kUnpackFolder = "update_tmp/";

void removeFile(const std::string& path) { fs::RemoveFile(ToNativePath(path)); }

// Downloads one entry and installs it when its digest matches. True when installed.
bool updateEntry(const ManifestEntry& entry, const InstallFolder& folder, IUpdateView& view)
{
    const std::string target = folder.File(entry.path);
    const std::string tempFile = folder.Data() + kTempFile;
    const std::string unpackFolder = folder.Data() + kUnpackFolder;
    CreateFolderPath(target);
    view.SetStatus(Gbk("更新文件:") + entry.path + " ....");

    bool installed = false;
    CWebDownloader client;
    if (client.DownloadToPath(entry.url, tempFile, &view) == kDownloadOk) {
        std::string candidate = tempFile;
        if (entry.IsArchive()) {
            CreateFolderPath(unpackFolder);
            candidate.clear();
            ExtractFirstEntryTo(tempFile, unpackFolder, candidate);
        }
        std::string digest;
        if (!candidate.empty() && FileDigest(candidate, digest) == 0 && digest == entry.digest)
            installed = CopyFileAtomic(candidate, target, InstallMode(candidate, target));
        if (!candidate.empty())
            removeFile(candidate);
        if (entry.IsArchive())
            fs::RemoveFolder(ToNativePath(unpackFolder));
    }
    removeFile(tempFile);
    return installed;
}

} // namespace

std::string ManifestUrl(const std::string& updateServer)
{
    return updateServer + "/vantor/main.asp?Ver=" + std::to_string(kManifestVersion);
}

UpdateReport RunUpdate(const InstallFolder& folder, const std::string& updateServer, IUpdateView& view)
{
    UpdateReport report;
    CreateFolderPath(folder.Data());

    std::string reply;
    {
        CWebDownloader client;
        client.DownloadToString(ManifestUrl(updateServer), reply);
    }
    const std::size_t end = reply.find("[HTML_END]");
    if (!reply.empty() && end != std::string::npos && end != 0)
        report.manifestWritten = WriteFileAtomic(folder.File("data/main.htm"), reply);
    if (!report.manifestWritten)
        return report;

    // The reply is what was just written: it is read from memory.
    CManifestReader reader;
    reader.SetText(std::move(reply));
    std::string line;
    if (reader.SkipToPrefix("[FILE_LIST_BEGIN]", line) != 0)
        return report;
    while (reader.NextEntryLine(line) == 0 && line != "[FILE_LIST_END]") {
        const auto entry = ParseEntryLine(line);
        if (!entry) {
            ++report.skipped;
            continue;
        }
        std::string current;
        FileDigest(folder.File(entry->path), current);
        if (current == entry->digest) {
            ++report.current;
            continue;
        }
        if (updateEntry(*entry, folder, view))
            ++report.installed;
        else
            ++report.failed;
    }
    return report;
}

bool StartMainProgram(const InstallFolder& folder, const std::string& website, IPlatform& platform, IPrompter& prompter)
{
    const std::string exe = folder.File(ExecutableName("vantorhub"));
    if (FileExists(exe) && platform.StartProgram(exe, {"run"}, {}))
        return true;
    prompter.ShowMessage(Gbk("执行文件未找到,请从官网下载最新版本软件,谢谢 ") + "\r\n" + Gbk("官网 ") + website);
    return false;
}

void UpdateWorker(IUpdateView& view, IPlatform& platform, IPrompter& prompter)
{
    const InstallFolder folder(EnterProgramFolder());
    const Settings settings = Settings::ForInstallation(folder);
    view.SetStatus(Gbk("启动Vantor....正在检查文件,请等待...."));
    RunUpdate(folder, settings.Get(settings::UpdateServer), view);
    view.SetStatus(Gbk("检查结束,启动程序."));
    StartMainProgram(folder, settings.Get(settings::Website), platform, prompter);
}

} // namespace vantor
