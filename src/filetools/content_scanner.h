#pragma once

#include "filework/entry_acts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor {

// The search and replace engine of the find tool. Files are read whole into
// a buffer allocated once (files of 1..20 MiB are searched; empty, larger
// and unreadable ones never match and are never changed), and the search
// ends at the file's first zero byte. A file whose text is UTF-8 is searched
// for the UTF-8 form of the text, any other for its GBK form, and a match
// starts and ends on characters of that encoding (a GBK trail byte never
// starts one). In the case-insensitive mode only single-byte ASCII letters
// are lowered, in the file and in the text.
class CContentScanner {
public:
    static constexpr std::int64_t kMaxFileSize = 20 * 1024 * 1024;

    CContentScanner();
    ~CContentScanner();
    CContentScanner(const CContentScanner&) = delete;
    CContentScanner& operator=(const CContentScanner&) = delete;

    // True (1) when the entry `name` of `folder` holds `text` (GBK), else
    // false (0), also when it cannot be read. The entry is opened in the
    // folder without following a link or waiting on a pipe, and read only
    // when it is a regular file and the entry `listed` (its device, inode,
    // kind, owner and birth).
    [[nodiscard]] bool ContainsText(const fs::Folder& folder, const std::string& name, const fs::EntryStatus& listed,
        std::string_view text, bool caseSensitive);

    // Replaces every occurrence of `text` (GBK), left to right without
    // overlap, by `replacement` (GBK, written in the form of the match: as
    // UTF-8 in a UTF-8 file); the rest of the file, also after a zero byte,
    // stays as it was. The file is reached again from its root and read only
    // while it is the file listed; a file the user may not write is left
    // alone (Failed). A backup copy (MakeBackupName) is made first,
    // exclusively and synced; a file whose backup cannot be made is left
    // alone. The new content is written whole beside the file and renamed
    // over it with the file's owner, group and permission bits (never the
    // set-id and sticky bits), so a failure leaves the old content; a file
    // with more than one name, or whose owner cannot be kept, is rewritten
    // in place once its backup is on disk, so every name sees the new text.
    // An empty text changes nothing and counts as done.
    [[nodiscard]] ActResult ReplaceText(
        const ListedEntry& entry, std::string_view text, bool caseSensitive, std::string_view replacement);

    // Why the last act that failed did (GBK).
    const std::string& LastFailure() const { return m_lastReason; }

    // What became of a file reported done whose original was to be replaced
    // later: edited meanwhile (Changed) or not replaced (Failed, with why).
    // Its original stays as it was.
    struct LateResult {
        ListedEntry entry;
        ActResult result = ActResult::Failed;
        std::string reason; // GBK
    };

    // A run of many replacements: the backups and new contents of up to 128
    // files are written, then made durable with one sync of the file system,
    // and only then renamed over their originals; FinishRun commits the
    // rest, syncs each touched folder once, clears there what killed runs
    // left (ClearLeftovers) and returns the files reported done that could
    // not be replaced after all, in the order acted on. A replacement
    // outside a run clears its folder's leftovers as it ends.
    void BeginRun();
    std::vector<LateResult> FinishRun();

private:
    // Reads an open file into the file buffer, a zero byte after it; false
    // when it is not searched.
    [[nodiscard]] bool load(fs::InputFile& in);
    // The matches of `text` in the loaded file (offsets and lengths in the
    // file), and whether the file was read as UTF-8.
    struct Matches {
        std::vector<std::pair<std::size_t, std::size_t>> at;
        bool utf8 = false;
    };
    Matches findAll(std::string_view text, bool caseSensitive, bool firstOnly);
    // The original's backup beside it, made exclusively (and synced).
    // A copy of the original beside it, made exclusively and synced.
    [[nodiscard]] static bool writeBackup(
        const fs::Folder& folder, const std::string& name, std::string_view bytes, const fs::EntryStatus& original);

    // Whether the open file may hold `text` in either encoding: read in
    // small pieces, by several threads for a large file.
    bool mayContain(const fs::InputFile& in, std::string_view text, bool caseSensitive);

    class Readers;
    std::unique_ptr<Readers> m_readers; // made for the first large file
    std::unique_ptr<char[]> m_file;
    std::unique_ptr<char[]> m_search;
    std::int64_t m_length = 0;
    // A new content written and waiting for its commit, with the original
    // as it was read (for a backup where no second name can be made).
    struct Staged {
        ListedEntry entry;
        fs::Folder own; // outside a run
        const fs::Folder* shared = nullptr; // in a run: the folder's handle in m_touched
        std::uint64_t device = 0; // the folder's file system
        std::string name;
        fs::EntryStatus read;
        std::string original;
        std::unique_ptr<fs::AtomicFileWriter> writer;
        const fs::Folder& folder() const { return shared != nullptr ? *shared : own; }
    };
    // The backup, then the new content renamed over the original, only
    // while it is unchanged since it was read: Done, Changed or Failed
    // (m_lastReason says why).
    // `held`: the caller holds the folder for writing already.
    [[nodiscard]] ActResult commit(Staged& staged, bool syncData, bool held = false);
    [[nodiscard]] ActResult failed(std::string reason);
    void commitStaged();
    // The run's one handle of the folder (by device and inode), kept until
    // the run ends; end() when its status cannot be read (the folder stays).
    using Touched = std::map<std::pair<std::uint64_t, std::uint64_t>, fs::Folder>;
    Touched::iterator touched(fs::Folder& folder);

    Touched m_touched;
    bool m_inRun = false;
    std::vector<Staged> m_staged;
    std::size_t m_stagedLimit = 128; // files staged at most, set as a run begins
    std::size_t m_stagedBytes = 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_doneFiles; // replaced in this run
    std::vector<LateResult> m_late;
    std::string m_lastReason;
};

// path + ".YYYYMMDDhhmmss_N.bak" in local time, N the process-wide backup
// counter (1 at start), which then goes up by one.
std::string MakeBackupName(const std::string& path);
// Whether a file name has the form of the tool's backups, or of its
// scratch files (".vt-XXXXXX"): a run never searches or rewrites them.
bool IsBackupName(std::string_view name);
bool IsScratchName(std::string_view name);

} // namespace vantor
