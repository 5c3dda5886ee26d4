/*
 * Writes the shutdown timeouts to a registry, supplies GBK message texts and builds the list of
 * recommended entries. LoadRecommendList reads the lines of a section file and passes them to
 * ParseRecommendList, which turns them into entries; without a loaded file or any lines it takes
 * DefaultRecommendList instead. Nothing is remembered between calls.
 */
#include "cleaner/small_tools.h"

#include "core/charsets.h"
#include "core/main_htm_keys.h"
#include "core/registry_key.h"
#include "core/section_file.h"
#include "core/text_utils.h"

#include <iostream>

namespace vantor {

// True only when both keys opened and all four values were written. Nothing is rolled back, so
// after false some of the values may already be changed.
bool ApplyShutdownValues(IRegistry& registry, bool fast)
{
    CRegistryKey key(registry);
    key.SetRoot(RegistryRoot::CurrentUser);
    bool written = key.OpenKey("Control Panel\\Desktop", 1);
    // The call stands left of `&&`, so an earlier failure never skips a later write. The timeouts
    // are milliseconds held as text: "1000" gives programs one second, "30000" thirty.
    written = key.WriteString("WaitToKillAppTimeout", fast ? "1000" : "30000") && written;
    written = key.WriteString("HungAppTimeout", fast ? "200" : "20000") && written;
    written = key.WriteString("AutoEndTasks", fast ? "1" : "0") && written;
    key.SetRoot(RegistryRoot::LocalMachine);
    written = key.OpenKey("System\\CurrentControlSet\\Control", 1) && written;
    written = key.WriteString("WaitToKillServiceTimeout", fast ? "4000" : "20000") && written;
    return written;
}

std::string ShutdownMessage(bool fast, bool applied)
{
    if (!applied)
        return Gbk(fast ? "优化快速关机失败: 系统的关机设置无法写入" : "还原快速关机失败: 系统的关机设置无法写入");
    return Gbk(fast ? "优化快速关机完成" : "还原快速关机完成");
}

std::string VersionMessage(std::string_view website)
{
    return Gbk("你的版本不支持此功能,请稍候重新启动软件试一试.") + "\r\n"
        + Gbk("若多次重启还不能使用此功能,请从官网下载最新版本软件.") + "\r\n" + Gbk("官网 ") + std::string(website);
}

std::string RecentDocumentsClearedMessage(bool cleared)
{
    return cleared ? Gbk("清除 \"我最近的文档\" 成功") : Gbk("清除 \"我最近的文档\" 失败: 最近使用的文件列表无法写入");
}

std::string ToolNotStartedMessage() { return Gbk("程序无法启动: Windows 程序需要先安装 wine,或程序文件已损坏"); }

std::string NoDiskToolMessage()
{
    return Gbk("未找到磁盘工具,请先安装 GNOME 磁盘工具(gnome-disks)、GParted 或 KDE 分区管理器");
}

std::string ProcessManagerWarning()
{
    return Gbk("注意") + "\r\n" + Gbk("本软件将扫描当前所有正在运行的软件,有可能会被你安装的杀毒软件误报为病毒.");
}

bool RecommendEntry::IsLineBreak() const { return caption == Gbk("换行"); }

std::vector<RecommendEntry> DefaultRecommendList()
{
    std::vector<RecommendEntry> entries;
    // The empty Companion in third place has no name and so becomes the line break before the last
    // entry.
    for (const Companion& c : {BrowserCompanion(), TreasureBoxCompanion(), Companion {}, NovelReaderCompanion()})
        entries.push_back({c, c.name.empty() ? Gbk("换行") : c.name});
    return entries;
}

std::vector<RecommendEntry> ParseRecommendList(const std::vector<std::string>& lines)
{
    std::vector<RecommendEntry> entries;
    for (const std::string& line : lines) {
        // Tested before the split: a line break has no three fields and would otherwise be dropped
        // below.
        if (line == Gbk("换行")) {
            entries.push_back({{}, line});
            continue;
        }
        CFieldArray fields;
        // Exactly three filled fields are needed: "a,b" and "a,,c" are both skipped without a
        // message.
        if (fields.SplitKeepEmpty(line, ',') != 3 || fields[0].empty() || fields[1].empty() || fields[2].empty())
            continue;
        const Companion companion {fields[0], fields[1], fields[2]};
        // The parts become path parts: a line that would reach elsewhere is left out.
        if (!IsPlainCompanion(companion)) {
            std::cerr << "vantorhub: a recommended entry whose name, id or program is not a plain name is ignored\n";
            continue;
        }
        entries.push_back({companion, fields[0]});
    }
    return entries;
}

std::vector<RecommendEntry> LoadRecommendList(const NativePath& mainHtmPath)
{
    CSectionFile file;
    if (file.Load(mainHtmPath) != FileLoad::Loaded)
        return DefaultRecommendList();
    std::vector<std::string> lines = file.GetLines(main_htm::RecommendList);
    // Tested before the empty lines are erased: no lines at all give the default list, while lines
    // that are all empty give an empty one.
    if (lines.empty())
        return DefaultRecommendList();
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    return ParseRecommendList(lines);
}

} // namespace vantor
