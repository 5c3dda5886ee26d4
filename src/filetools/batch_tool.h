#pragma once

#include "core/section_file.h"
#include "filework/entry_acts.h"
#include "filework/folder_walk.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The most items a condition list or a folder list holds; a list of more
// keeps its first 100 and ignores the rest.
inline constexpr int kMaxListItems = 100;

// The keys of the batch tool's settings file, data/batpath.ini: the folders
// (empty lines left out), then the three condition texts. An empty text is
// written "NONE", and "NONE" is read as empty.
namespace batpath_ini {
inline constexpr SettingList Folders {"[bat_path_begin]", "[bat_path_end]", kMaxListItems};
inline constexpr SettingKey<std::string> Extensions {"[condition_ext]", "", "extensions, comma-separated"};
inline constexpr SettingKey<std::string> MustHave {"[condition_must]", "", "texts a path must hold, comma-separated"};
inline constexpr SettingKey<std::string> MustNotHave {
    "[condition_not]", "", "texts a path must not hold, comma-separated"};
inline constexpr std::string_view kNone = "NONE";
} // namespace batpath_ini

// The batch tool's settings as the setup window keeps them in
// data/batpath.ini: the folders in list order and the three condition texts
// (GBK, trimmed).
struct BatchSettings {
    std::vector<std::string> folders;
    std::string extensions;
    std::string mustHave;
    std::string mustNotHave;
};

// The bytes of data/batpath.ini (GBK, CR LF).
std::string BatchSettingsBytes(const BatchSettings& settings);
// Writes them atomically (a temporary file renamed into place); false when
// the file could not be written (the old one is then untouched).
// Why a tool's list window does not open: its settings could not be saved (GBK).
std::string SettingsNotSavedText();
[[nodiscard]] bool SaveBatchSettings(const NativePath& path, const BatchSettings& settings);
// Reads them back as the setup window shows them: "NONE" becomes empty, the
// texts are trimmed. A missing file gives empty settings.
BatchSettings ReadBatchSettings(const NativePath& path);

// "NONE" becomes empty; the text is trimmed and its ASCII letters lowered;
// the comma-separated, trimmed, non-empty pieces in order (at most 100).
std::vector<std::string> ParseConditionList(std::string_view text);
// The same for a list of extensions, each without its dots (.jpg is jpg, tar.gz targz).
std::vector<std::string> ParseExtensionList(std::string_view text);
// The folders of a settings file's list (empty lines left out).
std::vector<std::string> ReadFolderList(CSectionFile& file, const SettingList& list);

// Whether the text after the last dot of a trimmed path (GBK) is exactly one
// of the extensions; with none listed every path passes, and with some a
// path without a dot fails.
bool HasListedExtension(std::string_view path, const std::vector<std::string>& extensions);

// The conditions of the batch list window, from data/batpath.ini.
struct CFileConditions {
    std::vector<std::string> extensions; // lower case, without dots
    std::vector<std::string> mustHave; // lower case
    std::vector<std::string> mustNotHave; // lower case
    std::vector<std::string> folders; // roots of the walk, as written

    // Whether a file's path (GBK) passes: its extension (after the last dot
    // of the whole path) is one of the extensions, every must text occurs
    // and no must-not text does. Conditions are lower case and the path
    // keeps its case, so they match only lower-case text of the path.
    bool MatchesConditions(std::string_view path) const;
};
CFileConditions LoadConditions(const NativePath& path);

// The file name a copy gets (native bytes): the source's folder without its
// leading '/', with '/' as '-' and ':' as '=', then '-' and the name:
// /home/a/photos/x.jpg becomes home-a-photos-x.jpg. Only '/' separates
// folders, so no other byte (a backslash, a GBK trail byte) is changed. None
// for a path without a folder before its name.
[[nodiscard]] std::optional<std::string> FlattenedName(std::string_view sourcePath);

// The answers of the prompt shown when a copy's name exists.
enum class OverwriteChoice : int { SkipThis = 1, SkipAll = 2, CopyThis = 3, CopyAll = 4 };

// One copy run of the batch tool: every listed file goes into the target
// folder under its flattened name. An existing name is asked about until the
// user answers for all. The source is reached again from its root and read
// only while it is still the file listed (a link is never followed); the
// copy is written beside its final name and renamed, so a stopped or failed
// copy never leaves a half file under it. A copy gets the source's
// permission bits without set-user-ID, set-group-ID and sticky.
class CBatchCopier {
public:
    using Ask = std::function<OverwriteChoice(const NativePath& destination)>;

    // `target`: the folder (native); a '/' is added when missing, and the
    // folder is created.
    CBatchCopier(NativePath target, Ask ask);

    // The first copy of a run removes what killed runs left in the target
    // (ClearLeftovers). False when the target is empty: the run ends at once.
    bool Ready() const { return !m_target.empty(); }
    [[nodiscard]] ActResult Copy(const ListedEntry& source);

    int Copied() const { return m_copied; }
    int Failed() const { return m_failed; }
    int Skipped() const { return m_skipped; }
    // "共复制文件 %d 个", with the numbers of failed copies (and each reason
    // they failed for, in the order first met) and of names kept as they
    // were added when there are any (GBK).
    std::string ResultText() const;
    // Why the first copy that failed did (GBK), or empty.
    std::string FirstFailure() const { return m_reasons.empty() ? std::string() : m_reasons.front(); }
    // Why the latest copy that failed did (GBK), or empty.
    const std::string& LastFailure() const { return m_lastReason; }

private:
    [[nodiscard]] ActResult failed(std::string reason);

    NativePath m_target;
    Ask m_ask;
    enum class Policy { Ask, SkipAll, CopyAll } m_policy = Policy::Ask;
    int m_copied = 0;
    int m_failed = 0;
    int m_skipped = 0;
    bool m_targetCleared = false; // of what killed runs left there
    std::vector<std::string> m_reasons; // each once
    std::string m_lastReason;
};

// The status texts of the batch and find list windows (GBK).
std::string FileScanStartText();
std::string FileScanEndText(int filesSeen, int filesListed);
inline std::string FileScanEndText(const ScanCounts& c) { return FileScanEndText(c.filesSeen, c.filesListed); }

// The roots of a walk over a settings file's folders (GBK text); a relative
// folder is taken from `base` (the installation folder, ending with '/').
std::vector<NativePath> NativeRoots(const std::vector<std::string>& folders, const NativePath& base = NativePath("/"));
// The installation folder (ending with '/') of a settings file in its data
// folder.
NativePath InstallationOfSettings(const NativePath& settingsFile);
// The walk's rules with the name conditions as its file test.
ScanRules BatchScanRules(const CFileConditions& conditions);

} // namespace vantor
