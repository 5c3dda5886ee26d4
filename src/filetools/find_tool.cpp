/*
 * Turns the find tool's settings into file bytes and back, and decides which walked entries match
 * a search. Placeholders stand in the file for an empty extension text, an empty search text and
 * each space, so the writer and the readers must agree on them. The setup side reads a
 * FindSettings for editing, while the list side reads a CFindConditions whose MatchesFind becomes
 * the walk's file test through FindScanRules. CountLate corrects a replacement run's totals once
 * the scanner has reported its late results.
 */
#include "filetools/find_tool.h"

#include "common/file_io.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "filetools/batch_tool.h"

namespace vantor {

using namespace filefind_ini;

namespace {

std::string decodedContent(std::string value)
{
    if (value == kNoContent)
        value.clear();
    return ReplaceAll(std::move(value), kBlank, " ");
}

} // namespace

std::string FindSettingsBytes(const FindSettings& settings)
{
    std::string out = "\r\n" + MarkerLine(Folders.begin);
    for (const std::string& folder : settings.folders)
        out += folder + "\r\n";
    out += MarkerLine(Folders.end) + "\r\n";
    out += "\r\n" + KeyLines(Extensions.marker, settings.extensions.empty() ? kNone : settings.extensions);
    // A search text "a b" is stored as "ablank19010b". decodedContent undoes this on reading, so
    // the two must change together.
    const std::string content
        = settings.content.empty() ? std::string(kNoContent) : ReplaceAll(settings.content, " ", kBlank);
    out += "\r\n" + KeyLines(Content.marker, content);
    out += "\r\n" + KeyLines(CaseSensitive.marker, settings.caseSensitive ? kYes : kNo);
    return out;
}

bool SaveFindSettings(const NativePath& path, const FindSettings& settings)
{
    return WriteFileAtomic(path, FindSettingsBytes(settings));
}

FindSettings ReadFindSettings(const NativePath& path)
{
    FindSettings settings;
    CSectionFile file;
    // A file that can't be loaded gives the defaults: no folders, empty texts, case respected.
    if (file.Load(path) != FileLoad::Loaded)
        return settings;
    settings.folders = ReadFolderList(file, Folders);
    std::string ext = file.Get(Extensions);
    if (ext == kNone)
        ext.clear();
    settings.extensions = std::string(TrimBlanks(ext));
    settings.content = decodedContent(file.Get(Content));
    const std::string check = file.GetValue(CaseSensitive.marker);
    // Only "no" turns it off: a missing value or "NONE" is the default.
    settings.caseSensitive = check == kNo ? false : CaseSensitive.defaultValue;
    return settings;
}

CFindConditions LoadFindConditions(const NativePath& path)
{
    CFindConditions c;
    CSectionFile file;
    if (file.Load(path) != FileLoad::Loaded)
        return c;
    c.folders = ReadFolderList(file, Folders);
    c.extensions = ParseExtensionList(file.Get(Extensions));
    c.searchText = decodedContent(file.Get(Content));
    // The list window respects case only when the file says so ("NONE" counts as yes).
    const std::string check = file.GetValue(CaseSensitive.marker);
    c.caseSensitive = check == kYes || check == kNone;
    return c;
}

bool CFindConditions::MatchesFind(const WalkedEntry& entry) const
{
    // The tests run from cheap to costly: extension, kind and name are settled first, so
    // ContainsText is asked only about entries nothing else ruled out.
    if (!HasListedExtension(NativePath(entry.path).DisplayGbk(), extensions))
        return false;
    if (entry.info.kind != fs::EntryKind::File && entry.info.kind != fs::EntryKind::Link)
        return false;
    // The tool's own backups are never searched nor rewritten again.
    if (IsBackupName(entry.name) || IsScratchName(entry.name))
        return false;
    // Without a search text a link matches too; past this point only a regular file can.
    if (searchText.empty())
        return true;
    return entry.info.kind == fs::EntryKind::File
        && scanner->ContainsText(entry.folder, entry.name, entry.info, searchText, caseSensitive);
}

ScanRules FindScanRules(const CFindConditions& conditions)
{
    ScanRules rules;
    // Captured by value, so the test may outlive the caller's object; the copied shared_ptr still
    // points to the same scanner.
    rules.fileTest = [conditions](const WalkedEntry& entry) { return conditions.MatchesFind(entry); };
    return rules;
}

std::string EmptySearchTextMessage() { return Gbk("查找的内容为空,没有可替换的字符,请先在查找设置中填写查找的内容"); }

std::string ReplacedText(int replaced) { return Gbk("共替换文件 ") + std::to_string(replaced) + Gbk(" 个"); }

void CountLate(const std::vector<CContentScanner::LateResult>& late, FileOpCounts& counts)
{
    for (const CContentScanner::LateResult& l : late) {
        // The entry moves from one count to another and the sum stays the same: 5 processed with
        // one late Changed and one other result becomes 3 processed, with one more changed and one
        // more failed.
        --counts.processed;
        ++(l.result == ActResult::Changed ? counts.changed : counts.failed);
    }
}

} // namespace vantor
