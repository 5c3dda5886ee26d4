#pragma once

#include "common/native_path.h"
#include "core/companion_record.h"
#include "core/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The fast-shutdown values in the registry: fast, or the system's usual ones.
// Every value is written even when one fails; false when any failed.
[[nodiscard]] bool ApplyShutdownValues(IRegistry& registry, bool fast);
// "优化快速关机完成" or "还原快速关机完成" (GBK), or, when the system's own
// setting could not be changed (`applied` false), that it failed.
std::string ShutdownMessage(bool fast, bool applied = true);

// The message of a tool this version lacks, ending with the website (GBK).
std::string VersionMessage(std::string_view website);
// The message after the recent-documents list was emptied (GBK), or after
// it could not be.
std::string RecentDocumentsClearedMessage(bool cleared = true);
// What "硬盘整理" says when no disk tool is installed (GBK).
std::string NoDiskToolMessage();
// What a tool program that is there says when the desktop does not start it (GBK).
std::string ToolNotStartedMessage();
// The warning shown before the process manager starts (GBK).
std::string ProcessManagerWarning();

// The maker's tool programs in the program folder (paths relative to it, GBK).
struct ToolProgram {
    const char* path;
    const char* parameters; // empty: none
};
inline constexpr ToolProgram kChatSweep {"chatsweep/chatsweep.exe", "from_sweepkit"};
inline constexpr ToolProgram kProcessManager {"procwatch/procwatch.exe", "from_sweepkit"};
inline constexpr ToolProgram kWebTuner {"data/webtuner.exe", ""};

// One entry of the recommended-software strip: a companion and the caption
// shown; the caption "换行" is a line break.
struct RecommendEntry {
    Companion companion;
    std::string caption;
    bool IsLineBreak() const;
};

// The strip's entries from the lines of data/main.htm's list
// "[RECOMMEND_LIST_BEGIN]" .. "[RECOMMEND_LIST_END]": "name,id,program" or
// "换行" (GBK). Lines of another shape are left out; no list at all gives
// the built-in one (the three companions and a line break).
std::vector<RecommendEntry> ParseRecommendList(const std::vector<std::string>& lines);
std::vector<RecommendEntry> DefaultRecommendList();
// Reads the list from data/main.htm (GBK path).
std::vector<RecommendEntry> LoadRecommendList(const NativePath& mainHtmPath);

} // namespace vantor
