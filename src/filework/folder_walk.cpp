#include "filework/folder_walk.h"

#include "core/charsets.h"

#include <array>
#include <string_view>

namespace vantor {

namespace {

struct Walker {
    const ScanRules& rules;
    IScanSink& sink;
    ScanCounts& counts;
    const std::atomic<bool>& stop;
    std::uint32_t rootLength;
    std::uint64_t rootDevice;
    // When this or an entry's mount is 0, mounts are not compared and the device alone decides.
    std::uint64_t rootMount;

    // `folder` is open and named `path` (ending with '/').
    void walk(const fs::Folder& folder, const std::string& path)
    {
        fs::FolderReader reader(folder);
        int level = 0; // files examined at this level since the last progress text
        std::string name;
        std::string full;
        EntryInfo info;
        while (true) {
            if (stop.load(std::memory_order_relaxed)) {
                if (rules.tellStop)
                    sink.SetStatus(ScanStoppedText());
                return;
            }
            fs::EntryKind listedKind = fs::EntryKind::Missing;
            if (!reader.NextName(name, listedKind))
                return;
            full.assign(path).append(name);
            // What the folder lists as no folder and the rules cannot list by
            // its path is seen without its status: most of a tree, most of the
            // time. What the folder does not say the kind of is read.
            if (listedKind != fs::EntryKind::Folder && listedKind != fs::EntryKind::Missing && rules.mayPass
                && !rules.mayPass(full)) {
                ++counts.filesSeen;
                progress(level, path);
                continue;
            }
            info = folder.StatusOf(name);
            // Another file system or another mount (a mount below the root,
            // also of a single file) is neither entered nor listed.
            if (info.kind != fs::EntryKind::Missing
                && (info.device != rootDevice || (rootMount != 0 && info.mount != 0 && info.mount != rootMount))) {
                if (info.kind != fs::EntryKind::Folder)
                    ++counts.filesSeen;
                continue;
            }
            if (info.kind == fs::EntryKind::Folder) {
                std::string sub = full + '/';
                if (IsVirtualFolder(sub) || (rules.enterFolder && !rules.enterFolder(sub)))
                    continue;
                const fs::Folder child = folder.OpenChild(name);
                // Swapped for a link or another folder since its status was read: not entered.
                if (!child.IsOpen())
                    continue;
                const EntryInfo opened = child.Status();
                if (opened.device != info.device || opened.inode != info.inode)
                    continue;
                walk(child, sub);
                continue;
            }
            ++counts.filesSeen;
            // An entry gone meanwhile or not readable is seen, never listed.
            if (info.kind != fs::EntryKind::Missing) {
                if (!rules.fileTest || rules.fileTest(WalkedEntry {full, folder, name, info})) {
                    ++counts.filesListed;
                    counts.bytes += info.size;
                    sink.AddRow({NativePath(std::move(full)), rootLength, info});
                }
            }
            progress(level, path);
        }
    }

    // After every 51st file of a level, the progress text.
    void progress(int& level, const std::string& path)
    {
        if (++level <= 50)
            return;
        const std::string shown = NativePath(path).DisplayGbk();
        sink.SetStatus(rules.progressText ? rules.progressText(counts.filesSeen, counts.filesListed, shown)
                                          : ScanProgressText(counts.filesSeen, counts.filesListed, shown));
        level = 0;
    }
};

} // namespace

// Compares the whole path: "/proc" without its '/' and "/proc/1/" both give false. A walk from
// above stays out of the latter because it stops at "/proc/".
bool IsVirtualFolder(std::string_view folder)
{
    // Their "files" are the kernel's, never the user's.
    static constexpr std::array<std::string_view, 4> kVirtual = {"/proc/", "/sys/", "/dev/", "/run/"};
    for (std::string_view v : kVirtual)
        if (folder == v)
            return true;
    return false;
}

std::string ScanProgressText(int filesSeen, int filesListed, const std::string& folder)
{
    return Gbk("扫描文件 总共") + std::to_string(filesSeen) + Gbk("个, 垃圾") + std::to_string(filesListed) + Gbk("个 ")
        + folder;
}

std::string ScanStoppedText() { return Gbk("退出清理"); }

void ScanFolder(const NativePath& rootPath, const ScanRules& rules, IScanSink& sink, ScanCounts& counts,
    const std::atomic<bool>& stop)
{
    std::string folder = rootPath.Bytes();
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    if (IsVirtualFolder(folder))
        return;
    const fs::Folder root = !rules.followRootLink || rules.followRootLink(folder)
        ? fs::Folder::Open(NativePath(folder))
        : fs::Folder::OpenNoLink(NativePath(folder));
    if (!root.IsOpen())
        return;
    const EntryInfo rootStatus = root.Status();
    Walker walker {
        rules, sink, counts, stop, static_cast<std::uint32_t>(folder.size()), rootStatus.device, rootStatus.mount};
    walker.walk(root, folder);
}

} // namespace vantor
