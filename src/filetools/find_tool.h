#pragma once

#include "common/file_system.h"
#include "core/setting_key.h"
#include "filetools/batch_tool.h"
#include "filetools/content_scanner.h"
#include "filework/folder_walk.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The keys of the find tool's settings file, data/filefind.ini: the folders
// (empty lines left out), the extension text ("NONE" when empty), the search
// text (every space written kBlank, an empty one kNoContent) and "yes" or "no".
namespace filefind_ini {
inline constexpr SettingList Folders {"[path_begin]", "[path_end]", kMaxListItems};
inline constexpr SettingKey<std::string> Extensions {"[condition_ext]", "", "extensions, comma-separated"};
inline constexpr SettingKey<std::string> Content {"[content]", "", "the search text"};
inline constexpr SettingKey<bool> CaseSensitive {"[check]", true, "whether the search respects letter case"};
inline constexpr std::string_view kNone = "NONE";
inline constexpr std::string_view kNoContent = "NONE19010";
inline constexpr std::string_view kBlank = "blank19010";
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";
} // namespace filefind_ini

// The find tool's settings as the setup window keeps them in
// data/filefind.ini (GBK): the folders, the extension text as typed, the
// search text (spaces kept) and whether the search respects letter case.
struct FindSettings {
    std::vector<std::string> folders;
    std::string extensions;
    std::string content;
    bool caseSensitive = true;
};

// The bytes of data/filefind.ini (GBK, CR LF): an empty extension text is
// "NONE", an empty search text "NONE19010", every space of it "blank19010".
std::string FindSettingsBytes(const FindSettings& settings);
[[nodiscard]] bool SaveFindSettings(const NativePath& path, const FindSettings& settings);
// As the setup window reads them: case-sensitive unless the file says "no".
FindSettings ReadFindSettings(const NativePath& path);

// The conditions of the find list window, from data/filefind.ini. The
// scanner's buffers are shared by the window's workers, one at a time.
struct CFindConditions {
    std::vector<std::string> folders;
    std::vector<std::string> extensions; // lower case, without dots
    std::string searchText;
    bool caseSensitive = false; // only "yes" (or "NONE") makes it so
    std::shared_ptr<CContentScanner> scanner = std::make_shared<CContentScanner>();

    // The walk's file test: the extension test of the batch tool, then, with
    // a search text, the content of a regular file (a link has no content of
    // its own and is never opened; sockets, pipes and devices never match).
    // The content is read through the entry's folder, and only while the
    // entry is the one the walk found.
    bool MatchesFind(const WalkedEntry& entry) const;
};
CFindConditions LoadFindConditions(const NativePath& path);
// The walk's rules with MatchesFind as its file test.
ScanRules FindScanRules(const CFindConditions& conditions);

// Why a replacement with an empty search text does nothing (GBK).
std::string EmptySearchTextMessage();

// "共替换文件 %d 个" (GBK).
std::string ReplacedText(int replaced);

// A run's counts with its late results: each was counted done, and is
// changed or failed after all.
void CountLate(const std::vector<CContentScanner::LateResult>& late, FileOpCounts& counts);

} // namespace vantor
