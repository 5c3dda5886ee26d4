#include "filetools/find_tool.h"

#include "common/file_io.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "filetools/batch_tool.h"

namespace vantor {

namespace {

constexpr std::string_view kNone = "NONE";
constexpr std::string_view kNoContent = "NONE19010";
constexpr std::string_view kBlank = "blank19010";

std::string decodedContent(std::string value)
{
    if (value == kNoContent)
        value.clear();
    return ReplaceAll(std::move(value), kBlank, " ");
}

} // namespace

std::string FindSettingsBytes(const FindSettings& settings)
{
    std::string out = "\r\n[path_begin]\r\n";
    for (const std::string& folder : settings.folders)
        out += folder + "\r\n";
    out += "[path_end]\r\n\r\n";
    out += "\r\n[condition_ext]\r\n" + (settings.extensions.empty() ? std::string(kNone) : settings.extensions)
        + "\r\n";
    const std::string content
        = settings.content.empty() ? std::string(kNoContent) : ReplaceAll(settings.content, " ", kBlank);
    out += "\r\n[content]\r\n" + content + "\r\n";
    out += std::string("\r\n[check]\r\n") + (settings.caseSensitive ? "yes" : "no") + "\r\n";
    return out;
}

bool SaveFindSettings(const std::string& path, const FindSettings& settings)
{
    return WriteFileAtomic(path, FindSettingsBytes(settings));
}

FindSettings ReadFindSettings(const std::string& path)
{
    FindSettings settings;
    CSectionFile file;
    if (file.Load(path) != FileLoad::Loaded)
        return settings;
    settings.folders = ReadFolderList(file, "[path_begin]", "[path_end]");
    std::string ext = file.GetValue("[condition_ext]");
    if (ext == kNone)
        ext.clear();
    settings.extensions = std::string(TrimBlanks(ext));
    settings.content = decodedContent(file.GetValue("[content]"));
    std::string check = file.GetValue("[check]");
    if (check == kNone)
        check = "yes";
    settings.caseSensitive = check != "no";
    return settings;
}

CFindConditions LoadFindConditions(const std::string& path)
{
    CFindConditions c;
    CSectionFile file;
    if (file.Load(path) != FileLoad::Loaded)
        return c;
    c.folders = ReadFolderList(file, "[path_begin]", "[path_end]");
    c.extensions = ParseExtensionList(file.GetValue("[condition_ext]"));
    c.searchText = decodedContent(file.GetValue("[content]"));
    const std::string check = file.GetValue("[check]");
    c.caseSensitive = check == "yes" || check == kNone;
    return c;
}

bool CFindConditions::MatchesFind(const WalkedEntry& entry) const
{
    if (!HasListedExtension(NativePath(entry.path).DisplayGbk(), extensions))
        return false;
    if (entry.info.kind != fs::EntryKind::File && entry.info.kind != fs::EntryKind::Link)
        return false;
    // The tool's own backups are never searched nor rewritten again.
    if (IsBackupName(entry.name) || IsScratchName(entry.name))
        return false;
    if (searchText.empty())
        return true;
    return entry.info.kind == fs::EntryKind::File
        && scanner->ContainsText(entry.folder, entry.name, entry.info, searchText, caseSensitive);
}

ScanRules FindScanRules(const CFindConditions& conditions)
{
    ScanRules rules;
    rules.fileTest = [conditions](const WalkedEntry& entry) { return conditions.MatchesFind(entry); };
    return rules;
}

std::string EmptySearchTextMessage() { return Gbk("查找的内容为空,没有可替换的字符,请先在查找设置中填写查找的内容"); }

std::string ReplacedText(int replaced) { return Gbk("共替换文件 ") + std::to_string(replaced) + Gbk(" 个"); }

void CountLate(const std::vector<CContentScanner::LateResult>& late, FileOpCounts& counts)
{
    for (const CContentScanner::LateResult& l : late) {
        --counts.processed;
        ++(l.result == ActResult::Changed ? counts.changed : counts.failed);
    }
}

} // namespace vantor
