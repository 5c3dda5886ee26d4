#include "filetools/batch_tool.h"

#include "filetools/leftovers.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/program_folder.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"

#include <cerrno>

namespace vantor {

namespace {

using batpath_ini::kNone;

// A value line is never empty, because empty lines are skipped on reading. Without a word in its
// place, an empty condition could take the next marker for its value.
std::string orNone(const std::string& text) { return text.empty() ? std::string(kNone) : text; }

std::string lowerAscii(std::string_view text)
{
    // GBK-aware: a trail byte that happens to be an ASCII capital stays.
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < out.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c + 0x20);
    }
    return out;
}

std::string noneToEmptyTrimmed(std::string value)
{
    if (value == kNone)
        value.clear();
    return std::string(TrimBlanks(value));
}

} // namespace

std::string BatchSettingsBytes(const BatchSettings& settings)
{
    using namespace batpath_ini;
    std::string out = "\r\n" + MarkerLine(Folders.begin);
    for (const std::string& folder : settings.folders)
        out += folder + "\r\n";
    out += MarkerLine(Folders.end) + "\r\n";
    out += "\r\n" + KeyLines(Extensions.marker, orNone(settings.extensions));
    out += "\r\n" + KeyLines(MustHave.marker, orNone(settings.mustHave));
    out += "\r\n" + KeyLines(MustNotHave.marker, orNone(settings.mustNotHave));
    return out;
}

bool SaveBatchSettings(const NativePath& path, const BatchSettings& settings)
{
    return WriteFileAtomic(path, BatchSettingsBytes(settings));
}

BatchSettings ReadBatchSettings(const NativePath& path)
{
    BatchSettings settings;
    CSectionFile file;
    if (file.Load(path) != FileLoad::Loaded)
        return settings;
    settings.folders = ReadFolderList(file, batpath_ini::Folders);
    settings.extensions = noneToEmptyTrimmed(file.Get(batpath_ini::Extensions));
    settings.mustHave = noneToEmptyTrimmed(file.Get(batpath_ini::MustHave));
    settings.mustNotHave = noneToEmptyTrimmed(file.Get(batpath_ini::MustNotHave));
    return settings;
}

std::vector<std::string> ParseConditionList(std::string_view text)
{
    if (text == kNone)
        text = {};
    CSplitList pieces;
    // SplitTrimmed copies each piece, so the lowered temporary may end with this statement. "
    // .JPG, ,png " becomes ".jpg" and "png". NONE has to be tested before the lowering, which
    // would turn it into "none".
    pieces.SplitTrimmed(lowerAscii(TrimBlanks(text)), ',');
    std::vector<std::string> items = pieces.Items();
    if (items.size() > static_cast<std::size_t>(kMaxListItems))
        items.resize(kMaxListItems);
    return items;
}

std::vector<std::string> ParseExtensionList(std::string_view text)
{
    std::vector<std::string> extensions = ParseConditionList(text);
    // The text after a path's last dot holds no dot itself, so ".jpg" could never match as
    // written. An entry of dots alone becomes empty and matches a path that ends in a dot.
    for (std::string& e : extensions)
        std::erase(e, '.');
    return extensions;
}

std::vector<std::string> ReadFolderList(CSectionFile& file, const SettingList& list)
{
    std::vector<std::string> items = file.GetLines(list);
    std::erase_if(items, [](const std::string& s) { return s.empty(); });
    return items;
}

CFileConditions LoadConditions(const NativePath& path)
{
    CFileConditions c;
    CSectionFile file;
    if (file.Load(path) != FileLoad::Loaded)
        return c;
    c.folders = ReadFolderList(file, batpath_ini::Folders);
    c.extensions = ParseExtensionList(file.Get(batpath_ini::Extensions));
    c.mustHave = ParseConditionList(file.Get(batpath_ini::MustHave));
    c.mustNotHave = ParseConditionList(file.Get(batpath_ini::MustNotHave));
    return c;
}

bool HasListedExtension(std::string_view path, const std::vector<std::string>& extensions)
{
    if (extensions.empty())
        return true;
    path = TrimBlanks(path);
    // The dot is sought in the whole path: "/a.b/readme" has the extension "b/readme". A byte
    // search is enough, as a GBK trail byte is never 0x2E.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view ext = path.substr(dot + 1);
    for (const std::string& e : extensions)
        if (ext == e)
            return true;
    return false;
}

bool CFileConditions::MatchesConditions(std::string_view path) const
{
    path = TrimBlanks(path);
    if (!HasListedExtension(path, extensions))
        return false;
    for (const std::string& must : mustHave)
        if (!GbkContains(path, must))
            return false;
    // One hit anywhere in the path rejects it, folder names included. An empty entry would reject
    // every path, since GbkContains finds an empty word everywhere; ParseConditionList yields
    // none.
    for (const std::string& never : mustNotHave)
        if (GbkContains(path, never))
            return false;
    return true;
}

std::optional<std::string> FlattenedName(std::string_view sourcePath)
{
    const std::size_t slash = sourcePath.rfind('/');
    // A file directly under the root has no folder to name it by and is refused. "c:/d/x.jpg"
    // gives "c=-d-x.jpg". Two sources can share a name: "/a/b/x" and "/a-b/x" both give "a-b-x",
    // and Copy treats the second as an existing file.
    if (slash == std::string_view::npos || slash == 0)
        return std::nullopt;
    const std::string_view name = sourcePath.substr(slash + 1);
    // The leading separator of an absolute path names no folder.
    const std::size_t from = sourcePath.front() == '/' ? 1 : 0;
    std::string folder(sourcePath.substr(from, slash - from));
    for (char& c : folder) {
        if (c == ':')
            c = '=';
        else if (c == '/')
            c = '-';
    }
    return folder + "-" + std::string(name);
}

CBatchCopier::CBatchCopier(NativePath target, Ask ask) : m_target(std::move(target)), m_ask(std::move(ask))
{
    if (m_target.empty())
        return;
    if (m_target.Bytes().back() != '/')
        m_target = NativePath(m_target.Bytes() + '/');
    CreateFolderPath(m_target);
}

namespace {

// Why a file could not be written into the target folder (GBK).
std::string writeFailureReason(int error)
{
    // Related error numbers share one text, so the list of reasons, which holds each text once,
    // stays short. Callers pass errno straight after the call that failed, before another call can
    // change it.
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return Gbk("目标文件夹不可写");
    case ENOSPC:
    case EDQUOT: return Gbk("磁盘空间不足");
    case ENOENT:
    case ENOTDIR: return Gbk("目标文件夹不存在");
    case ENAMETOOLONG: return Gbk("目标文件名太长");
    default: return Gbk("无法写入目标文件夹");
    }
}

} // namespace

ActResult CBatchCopier::failed(std::string reason)
{
    ++m_failed;
    if (std::find(m_reasons.begin(), m_reasons.end(), reason) == m_reasons.end())
        m_reasons.push_back(reason);
    // Moved only after the search and the push_back, which still need the text.
    m_lastReason = std::move(reason);
    return ActResult::Failed;
}

ActResult CBatchCopier::Copy(const ListedEntry& source)
{
    const std::optional<std::string> name = FlattenedName(source.path.Bytes());
    if (!name)
        return failed(Gbk("文件名无法在目标文件夹中使用"));
    // Only a regular file is read, through its folder's handle, and only
    // while it is the file that was listed.
    ReachedEntry at;
    fs::InputFile in;
    const ActResult opened = OpenListedFile(source, at, in);
    if (opened == ActResult::Failed)
        return failed(source.status.kind == fs::EntryKind::File ? Gbk("无法读取源文件") : Gbk("源文件不是普通文件"));
    if (opened != ActResult::Done)
        return opened;

    const fs::Folder target = fs::Folder::Open(m_target);
    if (!target.IsOpen())
        return failed(writeFailureReason(errno));
    // Anything at that name counts as existing: a file, a folder or a link.
    bool copy = m_policy == Policy::CopyAll || target.StatusOf(*name).kind == fs::EntryKind::Missing;
    if (!copy && m_policy == Policy::Ask) {
        switch (m_ask(m_target / *name)) {
        case OverwriteChoice::SkipThis: break;
        case OverwriteChoice::SkipAll: m_policy = Policy::SkipAll; break;
        case OverwriteChoice::CopyThis: copy = true; break;
        case OverwriteChoice::CopyAll:
            copy = true;
            m_policy = Policy::CopyAll;
            break;
        }
    }
    if (!copy) {
        ++m_skipped;
        return ActResult::Skipped;
    }
    // Scratch files of killed copy runs go before the first copy.
    if (!m_targetCleared) {
        ClearLeftovers(target.Handle());
        m_targetCleared = true;
    }
    // The new file is in flight until it has its name.
    const FolderWriteHold hold(target.Handle());
    fs::AtomicFileWriter out(target, *name, at.now.mode & 0777);
    if (!out.IsOpen())
        return failed(writeFailureReason(errno));
    std::vector<char> buffer(1 << 20);
    while (true) {
        const std::int64_t got = in.Read(buffer.data(), buffer.size());
        if (got < 0)
            return failed(Gbk("无法读取源文件"));
        if (got == 0)
            break;
        if (!out.Write(buffer.data(), static_cast<std::size_t>(got)))
            return failed(writeFailureReason(errno));
    }
    if (!out.Commit())
        return failed(writeFailureReason(errno));
    ++m_copied;
    return ActResult::Done;
}

std::string CBatchCopier::ResultText() const
{
    std::string text = Gbk("共复制文件 ") + std::to_string(m_copied) + Gbk(" 个");
    if (m_failed > 0) {
        text += Gbk(", 复制失败 ") + std::to_string(m_failed) + Gbk(" 个(");
        // Three copies and one failure for a full disk read "共复制文件 3 个, 复制失败 1 个(磁盘空间不足)". The
        // brackets are never empty, as failed() records a reason whenever it counts.
        for (std::size_t i = 0; i < m_reasons.size(); ++i)
            text += (i > 0 ? Gbk("、") : std::string()) + m_reasons[i];
        text += Gbk(")");
    }
    if (m_skipped > 0)
        text += Gbk(", 同名文件未复制 ") + std::to_string(m_skipped) + Gbk(" 个");
    return text;
}

std::vector<NativePath> NativeRoots(const std::vector<std::string>& folders, const NativePath& base)
{
    std::vector<NativePath> roots;
    for (const std::string& folder : folders) {
        NativePath root = NativePath::FromSettingText(folder);
        if (!root.Bytes().starts_with('/'))
            root = base / root.Bytes();
        roots.push_back(std::move(root));
    }
    return roots;
}

NativePath InstallationOfSettings(const NativePath& settingsFile)
{
    std::string native = settingsFile.Bytes();
    // data/NAME.ini: two names up.
    for (int up = 0; up < 2; ++up) {
        const std::size_t slash = native.find_last_of('/', native.empty() ? 0 : native.size() - 2);
        native = slash == std::string::npos ? std::string("./") : native.substr(0, slash + 1);
    }
    return NativePath(std::move(native));
}

ScanRules BatchScanRules(const CFileConditions& conditions)
{
    ScanRules rules;
    // The conditions are text: they read the name as people do. The row
    // keeps the name's own bytes.
    // Files and links only: pipes, sockets and devices are no one's documents.
    rules.fileTest = [conditions](const WalkedEntry& entry) {
        return (entry.info.kind == fs::EntryKind::File || entry.info.kind == fs::EntryKind::Link)
            && conditions.MatchesConditions(NativePath(entry.path).DisplayGbk());
    };
    return rules;
}

std::string FileScanStartText() { return Gbk("开始扫描文件..."); }

std::string SettingsNotSavedText() { return Gbk("设置无法保存到安装文件夹的 data 目录,请检查它是否可写"); }

std::string FileScanEndText(int filesSeen, int filesListed)
{
    // With 120 files seen and 7 listed the text is "扫描结束 总共120个, 满足条件7个".
    return Gbk("扫描结束 总共") + std::to_string(filesSeen) + Gbk("个, 满足条件") + std::to_string(filesListed)
        + Gbk("个");
}

} // namespace vantor
