#include "filework/folder_walk.h"

#include "common/file_io.h"
#include "core/charsets.h"

#include <array>
#include <string_view>

namespace vantor {

namespace {

void walk(const std::string& folder, const ScanRules& rules, IScanSink& sink, ScanCounts& counts,
    const std::atomic<bool>& stop)
{
    fs::FolderReader reader(folder);
    int level = 0; // files examined at this level since the last progress text
    std::string name;
    EntryInfo info;
    while (true) {
        if (stop.load(std::memory_order_relaxed)) {
            if (rules.tellStop)
                sink.SetStatus(ScanStoppedText());
            return;
        }
        if (!reader.Next(name, info))
            return;
        if (info.kind == fs::EntryKind::Folder) {
            std::string sub = folder + name + '/';
            if (!IsVirtualFolder(sub) && (!rules.enterFolder || rules.enterFolder(sub)))
                walk(sub, rules, sink, counts, stop);
            continue;
        }
        ++counts.filesSeen;
        // An entry gone meanwhile or not readable is seen, never listed.
        if (info.kind != fs::EntryKind::Missing) {
            std::string path = folder + name;
            if (!rules.fileTest || rules.fileTest(path, info)) {
                ++counts.filesListed;
                counts.bytes += info.size;
                sink.AddRow({UntickedMark(), FromNativePath(path), info.size, info.modified});
            }
        }
        if (++level > 50) {
            const std::string gbkFolder = FromNativePath(folder);
            sink.SetStatus(rules.progressText ? rules.progressText(counts.filesSeen, counts.filesListed, gbkFolder)
                                              : ScanProgressText(counts.filesSeen, counts.filesListed, gbkFolder));
            level = 0;
        }
    }
}

} // namespace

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

void ScanFolder(const std::string& nativeFolder, const ScanRules& rules, IScanSink& sink, ScanCounts& counts,
    const std::atomic<bool>& stop)
{
    std::string folder = nativeFolder;
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    walk(folder, rules, sink, counts, stop);
}

} // namespace vantor
