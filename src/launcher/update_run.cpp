#include "launcher/update_run.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/native_path.h"
#include "common/program_folder.h"
#include "common/release_signature.h"
#include "common/verified_file.h"
#include "common/write_behind.h"
#include "common/zip_extract.h"
#include "core/charsets.h"
#include "core/main_htm_keys.h"
#include "core/settings.h"
#include "launcher/digests_ahead.h"
#include "launcher/manifest_reader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

namespace vantor {

namespace {

constexpr int kManifestVersion = 201;
constexpr const char* kTempFile = "data_tmp.dat";
// Where earlier versions unpacked archives.
constexpr const char* kUnpackFolder = "update_tmp/";

// What a killed run left: none there is the usual case, and one that cannot
// be removed is written over by a rename.
void removeFile(const NativePath& path) { (void)fs::RemoveFile(path); }

// A limit as the reports name it: its key in the settings file and its value.
std::string limitText(const SettingKey<std::int64_t>& key, std::int64_t value, const char* unit)
{
    return std::string(key.marker) + " (" + std::to_string(value) + " " + unit + ")";
}

std::string runTimeText(const TransferLimits& limits)
{
    return limitText(settings::UpdateTimeLimit, limits.runSeconds, "seconds");
}

std::string stallText(const TransferLimits& limits)
{
    return "slower than " + limitText(settings::MinTransferRate, limits.minBytesPerSecond, "bytes a second") + " for "
        + limitText(settings::StallTimeout, limits.stallTimeoutSeconds, "seconds") + ", or past its deadline";
}

// Removes what interrupted writes of `paths` (below `root`) left beside
// them: the atomic writer's temporary files for exactly those names
// (".NAME.tmp-XXXXXX"). Each folder is listed once, reached from the root
// one name at a time, never through a link.
void removeWriteLeftovers(const NativePath& root, const std::vector<NativePath>& paths)
{
    const std::string& nativeRoot = root.Bytes();
    std::map<std::string, std::unordered_set<std::string>> byFolder; // relative folder -> names
    for (const NativePath& path : paths) {
        const std::string& native = path.Bytes();
        if (!native.starts_with(nativeRoot))
            continue;
        const std::size_t slash = native.rfind('/');
        byFolder[native.substr(nativeRoot.size(), slash + 1 - nativeRoot.size())].insert(native.substr(slash + 1));
    }
    for (const auto& [relative, names] : byFolder) {
        fs::Folder dir;
        std::string last;
        if (!fs::ReachEntry(root, relative + ".", dir, last))
            continue;
        fs::FolderReader reader(dir);
        std::string name;
        fs::EntryStatus status;
        while (reader.Next(name, status)) {
            const std::string_view target = fs::AtomicFileWriter::LeftoverTarget(name);
            if (!target.empty() && names.contains(std::string(target)) && status.kind == fs::EntryKind::File)
                (void)dir.Remove(name); // tried again by the next run
        }
    }
}

// A listed file on its way: written and digested on the write-behind
// thread, and readied there once whole.
struct Pending {
    std::unique_ptr<VerifiedFileWriter> file;
    NativePath target;
    bool ready = false; // set on the write-behind thread, read after its Wait
};

// Downloads one entry into a writer beside its target, hashed as it is
// written: the file is readied when it is the file listed (its MD5, and in a
// signed release its SHA-256 and length), and is ready to be renamed over the
// target once the run has synced the disk (ReadyFiles::Install). A signed
// entry is bounded by its signed length (an archive's download by the most
// an archive of that entry takes); otherwise by the size limit. The bytes of
// a plain file are written on the write-behind thread while the next ones
// arrive; an archive is a scratch file whose first entry is written here.
// Nothing when the file cannot even be started; otherwise its end is decided
// on the write-behind thread.
// `target`: the entry's file in `folder`. `madeFolders`: the folders this
// run has made (each is made once).
std::unique_ptr<Pending> fetchEntry(CWebDownloader& client, const ManifestEntry& entry, const NativePath& target,
    const InstallFolder& folder, IUpdateView& view, const TransferLimits& limits, bool signedRelease,
    std::unordered_set<std::string>& madeFolders, WriteBehind& behind)
{
    const std::string& native = target.Bytes();
    // The folders on the way are the installation's own: made one name at a
    // time, and a link among them (which would carry the file out of the
    // installation) fails the entry.
    const std::string& root = folder.Root().Bytes();
    if (const std::string parent = native.substr(0, native.rfind('/') + 1); madeFolders.count(parent) == 0) {
        if (!parent.starts_with(root)
            || !fs::MakeFoldersBelow(folder.Root(), std::string_view(parent).substr(root.size())))
            return nullptr;
        madeFolders.insert(parent);
    }
    static const std::string kUpdating = Gbk("更新文件:");
    view.SetStatus(kUpdating + entry.path + " ....");
    if (signedRelease && (entry.sha256.empty() || entry.length < 0))
        return nullptr;

    // The listed digest is compared as the installed files' are: in lowercase.
    FileCheck check {entry.digest, true, {}, -1, limits.maxFileBytes};
    TransferLimits bounded = limits;
    if (signedRelease) {
        check = {entry.digest, true, entry.sha256, entry.length, entry.length};
        bounded.maxFileBytes = entry.IsArchive() ? ArchiveBound(entry.length) : entry.length;
    }
    client.SetLimits(bounded);
    const unsigned mode = ReplacementMode(target, 0644);
    auto pending = std::make_unique<Pending>();
    pending->target = target;
    pending->file = std::make_unique<VerifiedFileWriter>(target, mode, check);
    if (!pending->file->IsOpen())
        return nullptr;
    bool whole = false;
    if (entry.IsArchive()) {
        const NativePath archive = folder.Data() / kTempFile;
        whole = client.DownloadToPath(entry.url, archive, &view, CWebDownloader::Durability::Scratch)
                == DownloadResult::Ok
            && !client.IsCancelled() && ExtractFirstEntryToSink(archive, *pending->file, check.maxBytes) == 0;
        removeFile(archive);
    } else {
        const auto sink = behind.Into(*pending->file);
        whole = client.DownloadToSink(entry.url, *sink, &view) == DownloadResult::Ok && !client.IsCancelled();
    }
    // After the file's last bytes: a file that is not whole is dropped there,
    // one that is gets its mode and is readied (or dropped if it does not match).
    behind.Then([file = pending.get(), whole, mode] {
        if (whole) {
            file->file->SetMode(InstallModeOf(file->file->Head(), mode));
            file->ready = file->file->Prepare() == VerifiedFileWriter::Result::Installed;
        }
        if (!file->ready)
            file->file.reset();
    });
    return pending;
}

// Files on their way to replace their targets: once all are written, those
// that are ready are made durable together (one sync of each file system
// they are on), then renamed into place, then each folder synced once.
// Cheaper than a sync a file, as safe: nothing is replaced before its bytes
// are on the disk.
class ReadyFiles {
public:
    void Add(std::unique_ptr<Pending> file)
    {
        m_targets.insert(file->target.Bytes());
        m_files.push_back(std::move(file));
    }
    bool Holds(const NativePath& target) const { return m_targets.contains(target.Bytes()); }
    // Waits for the files' writes, then puts those that are ready in place,
    // counted in `report`; `replaced` gets their targets.
    void Install(WriteBehind& behind, UpdateReport& report, std::unordered_set<std::string>& replaced)
    {
        behind.Wait();
        std::set<std::string> names;
        for (const auto& file : m_files) {
            if (!file->ready)
                continue;
            const std::string& native = file->target.Bytes();
            names.insert(native.substr(0, native.rfind('/') + 1));
        }
        // A file system that could not be made durable replaces none of its
        // files: a crash could leave them empty under their names.
        std::vector<fs::Folder> folders;
        std::map<std::uint64_t, bool> synced; // device -> made durable
        std::set<std::string> durable; // folders whose files may be renamed
        for (const std::string& name : names) {
            folders.push_back(fs::Folder::Open(NativePath(name)));
            const fs::Folder& folder = folders.back();
            if (!folder.IsOpen())
                continue;
            const std::uint64_t device = folder.Status().device;
            const auto known = synced.find(device);
            const bool ok = known != synced.end() ? known->second : (synced[device] = folder.SyncFileSystem());
            if (ok)
                durable.insert(name);
        }
        for (auto& file : m_files) {
            const std::string& native = file->target.Bytes();
            const bool mayRename = durable.contains(native.substr(0, native.rfind('/') + 1));
            if (file->ready && mayRename && file->file->CommitPrepared()) {
                ++report.installed;
                replaced.insert(file->target.Bytes());
            } else {
                if (file->ready && !mayRename)
                    file->file->Discard();
                ++report.failed;
            }
        }
        // The renames are in place; a folder whose own sync fails still
        // holds them (a crash could bring back the old names).
        for (const fs::Folder& folder : folders)
            if (folder.IsOpen())
                (void)folder.Sync();
        m_files.clear();
        m_targets.clear();
    }

private:
    std::vector<std::unique_ptr<Pending>> m_files;
    std::unordered_set<std::string> m_targets;
};

} // namespace

std::string ManifestUrl(const std::string& updateServer)
{
    return updateServer + "/vantor/main.asp?Ver=" + std::to_string(kManifestVersion);
}

UpdateReport RunUpdate(const InstallFolder& folder, const std::string& updateServer, IUpdateView& view,
    const TransferLimits& limits, ReleaseTrust* trust)
{
    UpdateReport report;
    CreateFolderPath(folder.Data());
    // What an earlier run that was killed left behind: only the run's own
    // names (update_tmp/ is an earlier version's unpack folder).
    (void)fs::RemoveTree(folder.Data() / kUnpackFolder); // an earlier version's: none is the usual case
    removeWriteLeftovers(folder.Root(), {folder.MainHtm(), folder.Data() / kTempFile, folder.TrustRecord()});
    removeFile(folder.Data() / kTempFile);

    // One client for the whole run: the manifest and every file come over
    // one connection while the server keeps it open.
    std::string reply;
    CWebDownloader client;
    client.SetLimits(limits);
    client.SetStopFlag(view.StopFlag());
    // The whole run ends in time, however the server paces its bytes.
    if (limits.runSeconds > 0)
        client.SetRunEnd(std::chrono::steady_clock::now() + std::chrono::seconds(limits.runSeconds));
    const DownloadResult fetched = client.DownloadToString(ManifestUrl(updateServer), reply);
    // The end marker must occur somewhere past the very start (a reply that
    // starts with it and holds it again later is whole).
    bool whole = reply.find(main_htm::HtmlEnd, 1) != std::string::npos;
    // A reply that is not text is never read as one.
    if (const std::string unreadable = client.UnreadableReason(reply); !unreadable.empty()) {
        report.refusal = "the manifest " + unreadable;
        return report;
    }
    if (client.TimedOut() && !whole) {
        report.refusal = client.RunIsOver() ? "the manifest did not arrive within " + runTimeText(limits)
                                            : "the manifest stalled: " + stallText(limits);
        return report;
    }
    if (fetched != DownloadResult::Ok) {
        const long status = client.HttpStatus();
        if (fetched == DownloadResult::ReadException)
            report.refusal
                = "the manifest is over " + std::string(settings::TextSizeLimit.marker) + " or could not be read";
        else if (status != 0 && (status < 200 || status > 299))
            report.refusal = "the update server answered with HTTP status " + std::to_string(status);
        else
            report.refusal
                = "no answer from the update server (result " + std::to_string(static_cast<int>(fetched)) + ")";
        return report;
    }
    // A release the installation does not trust is treated as no reply at all.
    const bool checked = trust != nullptr && trust->Enabled();
    std::optional<ReleaseTrust::Release> release;
    const NativePath manifestPath = folder.MainHtm();
    // None yet on a fresh installation: the release is then new. One that is
    // there but cannot be read is no floor to lose: nothing is accepted
    // until it can be.
    std::string installed;
    const bool installedRead = ReadFileBytes(manifestPath, installed);
    if (whole && checked) {
        if (!installedRead && fs::KindOfLink(manifestPath) != fs::EntryKind::Missing) {
            report.refusal = "the installed data/main.htm cannot be read, so the release it runs is not known";
            return report;
        }
        release = trust->Check(reply, report.refusal, installed);
        whole = release.has_value();
    }
    if (!whole) {
        if (report.refusal.empty())
            report.refusal = reply.empty()
                ? "the update server's reply is empty"
                : "the update server's reply is no manifest (it holds no " + std::string(main_htm::HtmlEnd) + ")";
        return report;
    }
    // The manifest is written beside data/main.htm and on the disk before the
    // release is remembered, and put in place only once it is: a release
    // that cannot be remembered changes nothing (it would not be refused
    // later), and one remembered is in place (or, if the rename fails, is
    // taken again at the next run: the same serial with the same bytes).
    // The manifest the installation has already is not written again.
    if (installedRead && installed == reply) {
        if (release && !trust->Remember(*release)) {
            report.refusal = "the accepted release could not be recorded in the registry store";
            return report;
        }
    } else {
        fs::AtomicFileWriter manifest(manifestPath, ReplacementMode(manifestPath));
        if (!manifest.IsOpen() || !manifest.Write(reply.data(), reply.size())) {
            report.refusal = "data/main.htm cannot be written";
            return report;
        }
        if (release && !trust->Remember(*release)) {
            manifest.Discard();
            report.refusal = "the accepted release could not be recorded in the registry store";
            return report;
        }
        report.manifestWritten = manifest.Commit();
        if (!report.manifestWritten) {
            report.refusal = "data/main.htm cannot be written";
            return report;
        }
    }

    // The files of the release installed before matter below only when it
    // was another release.
    const bool otherReleaseInstalled = installedRead && installed != reply;
    // The reply is what was just written: it is read from memory.
    ManifestFiles listed = ReadManifestFiles(std::move(reply));
    std::vector<ManifestEntry>& entries = listed.entries;
    report.skipped = listed.skipped;
    if (!listed.hasList)
        return report;

    // The installed files are digested on every core, ahead of the loop that
    // downloads in list order. A file the loop has already replaced (a path
    // listed twice) is digested again when its later entry comes.
    std::vector<NativePath> targets;
    targets.reserve(entries.size());
    for (const ManifestEntry& entry : entries)
        targets.push_back(folder.File(entry.path));
    DigestsAhead digests(targets);
    std::unordered_set<std::string> replaced;
    ReadyFiles ready;
    // Declared after the files it writes: it is stopped before they go.
    WriteBehind behind;
    std::unordered_set<std::string> madeFolders;
    // What interrupted writes left beside the listed files goes first, even
    // when every file turns out current (each folder is listed once); also
    // beside the files of the release installed before, which a run killed
    // while installing it was writing, and which this one may list no more.
    std::vector<NativePath> written = targets;
    if (otherReleaseInstalled)
        for (const ManifestEntry& entry : ReadManifestFiles(std::move(installed)).entries)
            written.push_back(folder.File(entry.path));
    removeWriteLeftovers(folder.Root(), written);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ManifestEntry& entry = entries[i];
        std::string current = digests.Take(i);
        // A path listed again after its file was readied: that file is put
        // in place first, and the path digested again.
        if (ready.Holds(targets[i]))
            ready.Install(behind, report, replaced);
        if (replaced.contains(targets[i].Bytes())) {
            current.clear();
            (void)FileDigest(targets[i], current); // a file not there has no digest: it is fetched
        }
        if (current == entry.digest) {
            ++report.current;
            continue;
        }
        // After a stall or once the run's time is up, no more is fetched:
        // a server that stalls one file would stall the next, each for the
        // whole stall time. What was fetched is still put in place.
        if (report.stopReason.empty() && client.RunIsOver())
            report.stopReason = "the run took " + runTimeText(limits);
        if (report.stopReason.empty() && client.IsCancelled())
            report.stopReason = "the window was closed";
        if (!report.stopReason.empty()) {
            ++report.notFetched;
            continue;
        }
        if (auto file = fetchEntry(client, entry, targets[i], folder, view, limits, checked, madeFolders, behind))
            ready.Add(std::move(file)); // one that did not come whole counts as failed there
        else
            ++report.failed;
        if (client.IsCancelled())
            report.stopReason = "the window was closed while " + EscapedName(entry.path) + " was fetched";
        else if (client.TimedOut())
            report.stopReason = client.RunIsOver()
                ? "the run took " + runTimeText(limits) + " while " + EscapedName(entry.path) + " was fetched"
                : EscapedName(entry.path) + " stalled: " + stallText(limits);
    }
    ready.Install(behind, report, replaced);
    return report;
}

bool StartMainProgram(const InstallFolder& folder, const std::string& website, IPlatform& platform, IPrompter& prompter)
{
    const NativePath exe = folder.Root() / ExecutableName("vantorhub");
    if (FileExists(exe) && platform.StartProgram(exe, {"run"}, folder.Root()))
        return true;
    prompter.ShowMessage(Gbk("执行文件未找到,请从官网下载最新版本软件,谢谢 ") + "\r\n" + Gbk("官网 ") + website);
    return false;
}

UpdateReport UpdateWorker(const InstallFolder& folder, IUpdateView& view, IPlatform& platform, IPrompter& prompter)
{
    // Read once: the run, the trust and the start of the main program take
    // their values from here.
    const Settings settings = Settings::ForInstallation(folder);
    view.SetStatus(Gbk("启动Vantor....正在检查文件,请等待...."));
    if (!settings.minReleaseSerialWarning.empty())
        std::fprintf(stderr, "vantorgo: %s\n", settings.minReleaseSerialWarning.c_str());
    const NativePath root = fs::CanonicalFolder(folder.Root());
    ReleaseTrust trust(settings.updatePublicKey, &platform.Registry(), root,
        static_cast<unsigned long long>(settings.minReleaseSerial), root / InstallFolder::kTrustRecord);
    const UpdateReport report = RunUpdate(folder, settings.updateServer, view, settings.limits, &trust);
    if (!report.refusal.empty())
        std::fprintf(stderr, "vantorgo: nothing was updated: %s\n", report.refusal.c_str());
    if (report.failed > 0)
        std::fprintf(
            stderr, "vantorgo: %d listed file(s) could not be updated and were kept as they were\n", report.failed);
    if (!report.stopReason.empty())
        std::fprintf(stderr,
            "vantorgo: stopped fetching: %s; %d more listed file(s) were not fetched and were kept as they were\n",
            report.stopReason.c_str(), report.notFetched);
    if (report.skipped > 0)
        std::fprintf(stderr,
            "vantorgo: %d line(s) of the file list were ignored: not an entry, or a path outside the installation\n",
            report.skipped);
    view.SetStatus(Gbk("检查结束,启动程序."));
    // A main program that cannot be started has told the user so.
    (void)StartMainProgram(folder, settings.website, platform, prompter);
    return report;
}

} // namespace vantor
