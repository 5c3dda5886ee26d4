#pragma once

#include "cleaner/files_in_use.h"
#include "filework/entry_acts.h"
#include "filework/folder_walk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Where the junk of the user running the program lives (native paths, each
// ending with '/'): the home folder, the XDG data and cache folders, and the
// shared temporary folders.
struct JunkRoots {
    std::string home;
    std::string dataHome;
    std::string cacheHome; // its own last name, even when that is a link
    std::vector<std::string> tempFolders;
    // Folders refused as roots, with the reason (English, for standard error).
    struct Refused {
        std::string folder;
        std::string reason;
    };
    std::vector<Refused> refused;

    // From the user's XDG folders (the home from HOME, else from the user
    // database when HOME is unset); the temporary folders /tmp/ and
    // /var/tmp/, or the colon-separated list in VANTOR_JUNK_TEMP. The
    // cleaner never takes "/", /home/, /usr/, /etc/ or a folder above the
    // home as a root; the home, the Trash and the cache are taken only when
    // they are the running user's own and lie outside the system's folders
    // (/usr/, /opt/, /srv/, /var/ and the like), and nothing of the home when
    // HOME is set to what is no folder of the user's own. A folder refused
    // is left out and named in `refused`.
    static JunkRoots FromEnvironment();

    // A line for each refused folder: "PROGRAM: FOLDER is not cleaned: REASON".
    std::string RefusedText(std::string_view program) const;

    // The user's Trash, where "放入回收站" moves junk.
    NativePath TrashFolder() const { return NativePath(dataHome + "Trash/"); }
};

// Which rule found a junk file: a folder rule (the folder holds nothing but
// throw-away files) or only a name rule (worth a look before it goes).
enum class JunkMatch { None, Folder, Name };

// The junk rules: a file is junk when its path begins with one of the prefix
// rules (in order: the user's Trash, the user's cache folder, the thumbnail
// cache, the shared temporary folders), or when it ends with one of the junk
// suffixes (".tmp", "._mp", ".gid", ".chk", ".old", letter case ignored) and
// lies under the home folder or a temporary folder, outside the hidden
// folders of the home (application state: ~/.ssh, browser profiles) and
// outside version-control folders (.git, .svn, .hg, .bzr, CVS, _darcs, RCS,
// SCCS). Only regular files and symbolic links owned by the user qualify,
// and in the shared temporary folders only those unchanged for 24 hours
// (neither written nor given a new status, e.g. unpacked with an old time).
// What is not junk although it lies there is spared: in the cache and the
// temporary folders, the folders of input methods (their user dictionaries),
// of keyrings and of browsers (their caches belong to programs that may be
// running); in the temporary folders, lock files (".X*-lock", "*.lock");
// anywhere, a file some running program holds open. Paths are compared as
// the bytes they are (the file system tells letter case apart); the listed
// path is the real one.
class CJunkRules {
public:
    static constexpr std::int64_t kTempAgeSeconds = 24 * 60 * 60;

    CJunkRules(JunkRoots roots, unsigned user, std::int64_t now);
    virtual ~CJunkRules() = default;

    // `inUse`: the files held open now (none: no file is taken for in use).
    bool IsJunkFile(const std::string& nativePath, const EntryInfo& info, const FilesInUse* inUse = nullptr) const
    {
        return Match(nativePath, info, inUse) != JunkMatch::None;
    }
    JunkMatch Match(const std::string& nativePath, const EntryInfo& info, const FilesInUse* inUse = nullptr) const;
    // Whether a folder can hold junk at all: the walk leaves the others out.
    bool MayHoldJunk(const std::string& nativeFolder) const;

    // The prefix rules in the order they are tested.
    const std::vector<std::string>& Prefixes() const { return m_prefixes; }
    const JunkRoots& Roots() const { return m_roots; }
    // The rules as a walk takes them, with the files in use as they are when
    // this is called.
    ScanRules AsScanRules() const;
    // The check an act makes again on an entry reached anew: still junk, and
    // not held open by a program as the system lists them when this is called.
    StillListed StillJunk() const;
    // Where a walk of the system drive would find anything: the roots of the
    // rules, none inside another. Walking these is walking "/" with the
    // folders that cannot hold junk left out; the scan window, the direct
    // clean and vantor-tool walk these, in this order.
    std::vector<NativePath> WalkRoots() const;

private:
    bool inTempFolder(const std::string& path) const;
    bool nameRuleApplies(const std::string& path) const;
    // Not junk wherever a rule would find it (see the class comment).
    bool spared(const std::string& path) const;
    // The rule a path falls under by itself (Folder before Name), whatever
    // the entry is: no entry of a path without one is junk.
    JunkMatch pathRule(const std::string& path) const;
    std::shared_ptr<const FilesInUse> filesInUseNow() const;

    JunkRoots m_roots;
    unsigned m_user;
    std::int64_t m_now;
    std::vector<std::string> m_prefixes;
    std::vector<std::string> m_suffixRoots; // where the suffix rules apply
};

// "，N 个文件需在扫描窗口中确认" (GBK): what the direct clean left for review,
// empty for none.
std::string LeftForReviewText(int files);

// The end text of a junk scan (GBK): "扫描垃圾结束 总共%d个, 垃圾%d个, 垃圾文件%u字节(%dM)",
// with the true 64-bit byte total.
std::string JunkScanEndText(int filesSeen, int filesListed, std::int64_t bytes);
// The start text of a junk scan (GBK).
std::string JunkScanStartText();

} // namespace vantor
