#include "vantor_tool/commands.h"

#include "vantor_tool/site.h"
#include "vantor_tool/tool_paths.h"

#include "cleaner/junk_rules.h"
#include "common/charset.h"
#include "common/file_io.h"
#include "common/md5.h"
#include "common/release_signature.h"
#include "common/web_downloader.h"
#include "common/xdg_folders.h"
#include "common/zip_extract.h"
#include "companions/package.h"
#include "core/charsets.h"
#include "core/section_file.h"
#include "core/settings.h"
#include "core/text_utils.h"
#include "filetools/batch_tool.h"
#include "filetools/find_tool.h"
#include "filework/entry_acts.h"
#include "filework/file_operation.h"
#include "filework/scan_job.h"
#include "games/game_centre.h"
#include "games/search.h"
#include "plans/plan_file.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>

namespace vantor::tool {

namespace {

using Args = std::vector<std::string>;

// The function usage() searches this text for "vantor-tool NAME ", so a command's own lines must
// keep that form, and the last line must end with a newline.
constexpr const char* kUsageText
    = "usage: vantor-tool --help | --version\n"
      "       vantor-tool digest FILE...\n"
      "       vantor-tool section get FILE MARKER [--utf8]\n"
      "       vantor-tool section list FILE BEGIN END [MAX] [--utf8]\n"
      "       vantor-tool xor KEY IN OUT\n"
      "       vantor-tool get URL [FILE]\n"
      "       vantor-tool unzip-first ARCHIVE\n"
      "       vantor-tool catalogue scramble|unscramble KEY IN OUT\n"
      "       vantor-tool search INSTALL_DIR KEYWORD CATEGORY\n"
      "       vantor-tool junk list [--null] | clean [--trash] [--null]\n"
      "       vantor-tool batch list|delete|recycle INSTALL_DIR [--null]\n"
      "       vantor-tool batch copy INSTALL_DIR TARGET [--null]\n"
      "       vantor-tool find list INSTALL_DIR [--null]\n"
      "       vantor-tool find replace INSTALL_DIR REPLACEMENT\n"
      "       vantor-tool package build FOLDER OUT | list PKG | unpack PKG FOLDER\n"
      "       vantor-tool plan list INSTALL_DIR | report PLAN_FILE OUT\n"
      "       vantor-tool key generate PRIVATE_FILE PUBLIC_FILE\n"
      "       vantor-tool site build RELEASE SITE --base URL [--zip-over BYTES] [--scramble PATH=KEY]...\n"
      "                  [--sign PRIVATE_FILE [--serial N] [--next-key PUBLIC_FILE]]\n"
      "       vantor-tool site serve SITE [--host HOST] [--port N] [--port-file FILE]\n"
      "Texts for people print in UTF-8; --gbk prints them as the GBK bytes they are.\n"
      "section prints a file's own bytes; --utf8 converts them.\n"
      "File names print as people read them, with \\\\, \\t, \\n, \\r and \\xHH escapes;\n"
      "--null prints each name's own bytes and ends each row with a NUL.\n";

// Set once per run: the command being run (its usage is what a usage error
// shows) and whether texts for people stay GBK.
std::string g_command;
bool g_gbkOutput = false;
// With --null, rows carry raw name bytes and end with a NUL, for scripts. RunTool sets it again
// for each run.
bool g_nullRows = false;

// A GBK text as people read it on a terminal, or the raw bytes with --gbk.
std::string forPeople(const std::string& gbk) { return g_gbkOutput ? gbk : GbkToUtf8(gbk); }
std::string forPeople(std::string_view gbk) { return forPeople(std::string(gbk)); }

// Text from the command line is the terminal's (UTF-8); the files speak GBK.
std::string argText(const std::string& arg) { return Utf8ToGbk(arg); }

// The reason, then the usage lines of the command run (all of them when none is).
int usage(std::ostream& err, const std::string& why)
{
    err << "vantor-tool: " << why << "\n";
    const std::string_view text = kUsageText;
    // The space at the end makes the whole name match, so a command is not taken for a longer one
    // that starts with the same letters.
    const std::string mine = "vantor-tool " + g_command + " ";
    bool shown = false;
    for (std::size_t at = 0; at < text.size();) {
        // Every line of the text ends with a newline, so the search finds one each time, and the
        // line copied below includes it.
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end - at + 1);
        const std::size_t name = line.find("vantor-tool ");
        // g_command is still empty when no known command was given. Nothing matches then, and the
        // whole text is printed below.
        if (!g_command.empty() && name != std::string_view::npos && line.substr(name).starts_with(mine)) {
            // The seven spaces are as wide as "usage: ", so the lines of a command with several
            // forms stand under each other.
            err << (shown ? "       " : "usage: ") << line.substr(name);
            shown = true;
        }
        at = end + 1;
    }
    if (!shown)
        err << kUsageText;
    // Returned so that a command can report a mistake and leave in one statement.
    return kUsage;
}

int digest(const Args& files, std::ostream& out, std::ostream& err)
{
    if (files.empty())
        return usage(err, "digest needs at least one file");
    int rc = kOk;
    for (const auto& file : files) {
        std::string text;
        if (FileDigest(ProgramPath(file), text) != 0) {
            err << "vantor-tool: cannot read " << file << "\n";
            // One unreadable file does not stop the others: their digests are still printed, and
            // only the exit code tells of the failure.
            rc = kFailure;
            continue;
        }
        out << text << "  " << file << "\n";
    }
    return rc;
}

bool loadSectionFile(CSectionFile& file, const std::string& path, std::ostream& err)
{
    if (file.Load(ProgramPath(path)) == FileLoad::Loaded)
        return true;
    err << "vantor-tool: cannot read " << path << "\n";
    return false;
}

int section(const Args& given, std::ostream& out, std::ostream& err)
{
    // A file's own bytes, or converted for a terminal.
    Args a;
    bool utf8 = false;
    // The switch may stand anywhere among the arguments. It is taken out first so that the counts
    // checked below see only the real ones.
    for (const std::string& arg : given) {
        if (arg == "--utf8")
            utf8 = true;
        else
            a.push_back(arg);
    }
    // Only the output is converted. The markers go the other way, from the terminal's UTF-8 to the
    // file's GBK, through argText.
    const auto shown = [utf8](const std::string& bytes) { return utf8 ? GbkToUtf8(bytes) : bytes; };
    if (a.size() == 3 && a[0] == "get") {
        CSectionFile file;
        if (!loadSectionFile(file, a[1], err))
            return kFailure;
        out << shown(file.GetValue(argText(a[2]))) << "\n";
        return kOk;
    }
    if ((a.size() == 4 || a.size() == 5) && a[0] == "list") {
        int max = 100;
        if (a.size() == 5) {
            char* end = nullptr;
            const long value = std::strtol(a[4].c_str(), &end, 10);
            // An empty text or anything left after the digits is refused, so "12x" is an error and
            // not 12. A number too large for long comes back as the largest long, which the upper
            // limit catches.
            if (a[4].empty() || *end != '\0' || value < 0 || value > 1000000)
                return usage(err, "MAX must be a whole number from 0 to 1000000");
            max = static_cast<int>(value);
        }
        CSectionFile file;
        if (!loadSectionFile(file, a[1], err))
            return kFailure;
        std::vector<std::string> items;
        file.GetList(argText(a[2]), argText(a[3]), items, max);
        for (const auto& item : items)
            out << shown(item) << "\n";
        return kOk;
    }
    return usage(err, "section takes 'get FILE MARKER' or 'list FILE BEGIN END [MAX]'");
}

int xorFile(const Args& a, std::ostream&, std::ostream& err)
{
    if (a.size() != 3)
        return usage(err, "xor takes KEY IN OUT");
    // The key is applied as GBK bytes, so a key with Chinese characters has other bytes, and
    // another length, than the terminal's UTF-8 form.
    const std::string key = argText(a[0]);
    if (key.empty())
        return usage(err, "the key must not be empty");
    std::string bytes;
    // The whole file is in memory before anything is written, so IN and OUT may be the same file.
    if (!ReadFileBytes(ProgramPath(a[1]), bytes)) {
        err << "vantor-tool: cannot read " << a[1] << "\n";
        return kFailure;
    }
    CTextReader::XorWithKey(bytes.data(), bytes.size(), key);
    if (!WriteFileAtomic(ProgramPath(a[2]), bytes)) {
        err << "vantor-tool: cannot write " << a[2] << "\n";
        return kFailure;
    }
    return kOk;
}

// Shows a download's byte counter on one terminal line.
class TerminalProgress final : public IDownloadProgress {
public:
    explicit TerminalProgress(std::ostream& err) : m_err(err) {}
    ~TerminalProgress() override
    {
        // Ends the counter's line so that the next message starts on its own. Nothing is written
        // when no label was shown.
        if (m_shown)
            m_err << "\n";
    }
    // The terminal has no window that could be closed during a download, so both parts count as
    // present throughout.
    bool BarAlive() const override { return true; }
    bool LabelAlive() const override { return true; }
    void SetBarRange(std::int64_t) override {}
    void SetBarPosition(std::int64_t) override {}
    void SetLabel(const std::string& gbkText) override
    {
        // The carriage return writes each label over the previous one. Without a newline the
        // stream has to be flushed for the text to appear at once.
        m_err << "\r" << GbkToUtf8(gbkText) << std::flush;
        m_shown = true;
    }

private:
    std::ostream& m_err;
    bool m_shown = false;
};

int get(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.empty() || a.size() > 2)
        return usage(err, "get takes URL [FILE]");
    CWebDownloader client;
    DownloadResult rc = DownloadResult::Ok;
    {
        TerminalProgress progress(err);
        if (a.size() == 2) {
            // Whole or not at all: a failed download leaves FILE as it was.
            rc = client.DownloadToPath(a[0], ProgramPath(a[1]), &progress);
        } else {
            // The body goes to standard output through a temporary file, so that
            // the stream stays the caller's.
            std::FILE* temp = std::tmpfile();
            if (temp == nullptr) {
                err << "vantor-tool: cannot create a temporary file\n";
                return kFailure;
            }
            rc = client.DownloadToFile(a[0], temp, &progress);
            std::rewind(temp);
            char chunk[65536];
            for (std::size_t n; rc == DownloadResult::Ok && (n = std::fread(chunk, 1, sizeof chunk, temp)) > 0;)
                out.write(chunk, static_cast<std::streamsize>(n));
            std::fclose(temp);
        }
    }
    // The download client's code is the exit status.
    if (rc != DownloadResult::Ok)
        err << "vantor-tool: download failed with result " << static_cast<int>(rc) << " (HTTP status "
            << client.HttpStatus() << ")\n";
    return static_cast<int>(rc);
}

int unzipFirst(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.size() != 1)
        return usage(err, "unzip-first takes ARCHIVE");
    NativePath extracted;
    if (ExtractFirstEntry(ProgramPath(a[0]), extracted) != 0) {
        err << "vantor-tool: cannot extract the first entry of " << a[0] << "\n";
        return kFailure;
    }
    out << extracted.Bytes() << "\n";
    return kOk;
}

// A listed name on a line: escaped, or its own bytes with --null.
std::string nameForRow(const NativePath& path) { return g_nullRows ? path.Bytes() : EscapedName(path.Bytes()); }
// A file name can hold a newline but not a NUL, so raw names need the NUL to keep their rows
// apart. Escaped names have no newline left, and a plain line end will do.
char rowEnd() { return g_nullRows ? '\0' : '\n'; }

// Prints a walk's rows as the list windows show them: path, size and time,
// TAB-separated, one per line (or per NUL with --null), and keeps them for
// the acts that follow.
class RowPrinter final : public IScanSink {
public:
    // With print off the rows are only collected. The commands that delete or copy use this,
    // because actOnAll prints each path once it has been dealt with.
    explicit RowPrinter(std::ostream& out, bool print = true) : m_out(out), m_print(print) {}
    void AddRow(ListedEntry row) override
    {
        if (m_print)
            m_out << nameForRow(row.path) << "\t" << SizeText(row.status.size) << "\t" << TimeText(row.status.modified)
                  << rowEnd();
        // This comes after the printing because it moves the row's contents away.
        entries.push_back(std::move(row));
    }
    void SetStatus(const std::string&) override {}

    std::vector<ListedEntry> entries; // in the order listed

private:
    std::ostream& m_out;
    bool m_print;
};

ScanCounts walkRoots(const std::vector<NativePath>& nativeRoots, const ScanRules& rules, RowPrinter& rows)
{
    // The rows are printed as the walk finds them; nothing stops it.
    const JobControl never;
    return WalkRoots(nativeRoots, rules, rows, never);
}

// Why an act on a path failed (GBK), when the act says.
using FailureReason = std::function<std::string(const NativePath& path)>;

// What a list window does with every row ticked: the same loop and acts as
// its buttons, each path acted on printed as it is done.
FileOpCounts actOnAll(FileOpMode mode, std::vector<ListedEntry> entries, const FileOpWork& work, std::ostream& out,
    std::ostream& err, const FailureReason& why = {})
{
    TickRows rows;
    rows.Append(std::move(entries));
    // There is no window to tick rows in, so every row handed over is acted on. Callers must pass
    // only what the user asked for.
    rows.SelectAll();
    // Headless: each report is printed as it is made.
    FileOpJob job(FileOpJobWork(mode, BottomUp(rows), work));
    return job
        .RunHere([&](FileOpNews&& news) {
            // The news names rows by id, not by position. An id that is no longer found is
            // skipped, since a negative index must not reach rows[].
            for (std::uint64_t id : news.done)
                if (const int at = rows.IndexOf(id); at >= 0)
                    out << nameForRow(rows[static_cast<std::size_t>(at)].entry.path) << rowEnd();
            for (std::uint64_t id : news.failed)
                if (const int at = rows.IndexOf(id); at >= 0) {
                    const NativePath& path = rows[static_cast<std::size_t>(at)].entry.path;
                    // An empty std::function throws when it is called, so commands that give no
                    // reasons are handled here and get the plain message.
                    const std::string reason = why ? why(path) : std::string();
                    err << "vantor-tool: could not act on " << EscapedName(path.Bytes())
                        << (reason.empty() ? std::string() : ": " + forPeople(reason)) << "\n";
                }
        })
        .result;
}

// One failed entry is enough for a failing exit code, however many others went well.
int actExit(const FileOpCounts& counts) { return counts.failed > 0 ? kFailure : kOk; }

// What the junk scan window would list for the user running the tool, and
// its "直接删除" or "放入回收站" with every row ticked. Rows on standard
// output, the texts on standard error.
int junk(const Args& a, std::ostream& out, std::ostream& err)
{
    const bool clean = !a.empty() && a[0] == "clean";
    const bool trash = a.size() == 2 && a[1] == "--trash";
    if (!((a.size() == 1 && a[0] == "list") || (clean && (a.size() == 1 || trash))))
        return usage(err, "junk takes 'list', or 'clean' [--trash]");
    const JunkRoots roots = JunkRoots::FromEnvironment();
    err << roots.RefusedText("vantor-tool");
    const CJunkRules rules(roots, fs::CurrentUser(), std::time(nullptr));
    RowPrinter rows(out, !clean);
    const ScanCounts counts = walkRoots(rules.WalkRoots(), rules.AsScanRules(), rows);
    err << forPeople(JunkScanEndText(counts.filesSeen, counts.filesListed, counts.bytes)) << "\n";
    if (!clean)
        return kOk;
    const StillListed still = rules.StillJunk();
    const NativePath trashFolder = rules.Roots().TrashFolder();
    const FileOpCounts done = actOnAll(
        trash ? FileOpMode::RecycleJunk : FileOpMode::DeleteFiles, std::move(rows.entries),
        [&](const ListedEntry& e, JobControl&) {
            return trash ? TrashListed(e, trashFolder, still) : DeleteListed(e, still);
        },
        out, err);
    err << forPeople(FilesLeftText(done.changed + done.failed, done.processed,
                         trash ? FileOpMode::RecycleJunk : FileOpMode::DeleteFiles)
        + NotDoneText(done))
        << "\n";
    return actExit(done);
}

// The installation folder named on the command line, as the folder the
// relative folders of its settings are read from.
NativePath installRoot(const std::string& arg) { return NativePath(arg.ends_with('/') ? arg : arg + "/"); }

// An installation named on the command line, or none after saying why.
std::optional<InstallFolder> installation(const std::string& arg, std::ostream& err)
{
    InstallFolder folder = ToolInstallFolder(arg);
    if (fs::KindOf(folder.Root()) != fs::EntryKind::Folder) {
        err << "vantor-tool: no folder " << arg << "\n";
        return std::nullopt;
    }
    return folder;
}

// What the batch list window would list from an installation's settings,
// and its delete, recycle and copy buttons with every row ticked.
int batch(const Args& a, std::ostream& out, std::ostream& err)
{
    const bool known = !a.empty() && (a[0] == "list" || a[0] == "delete" || a[0] == "recycle" || a[0] == "copy");
    if (!known || a.size() != (a[0] == "copy" ? 3u : 2u))
        return usage(err, "batch takes list|delete|recycle INSTALL_DIR, or copy INSTALL_DIR TARGET");
    const std::optional<InstallFolder> data = installation(a[1], err);
    if (!data)
        return kFailure;
    const CFileConditions conditions = LoadConditions(data->BatchSettings());
    RowPrinter rows(out, a[0] == "list");
    const ScanCounts counts
        = walkRoots(NativeRoots(conditions.folders, installRoot(a[1])), BatchScanRules(conditions), rows);
    err << forPeople(FileScanEndText(counts)) << "\n";
    if (a[0] == "list")
        return kOk;
    if (a[0] == "copy") {
        // Existing names are kept, as "所有同名文件都不复制" keeps them.
        CBatchCopier copier(NativePath(a[2]), [](const NativePath&) { return OverwriteChoice::SkipAll; });
        std::map<std::string, std::string> reasons; // of the copies that failed, by source
        const FileOpCounts done = actOnAll(
            FileOpMode::CopyFiles, std::move(rows.entries),
            [&](const ListedEntry& e, JobControl&) {
                const ActResult result = copier.Copy(e);
                if (result == ActResult::Failed)
                    reasons[e.path.Bytes()] = copier.LastFailure();
                return result;
            },
            out, err,
            [&reasons](const NativePath& path) {
                const auto it = reasons.find(path.Bytes());
                return it == reasons.end() ? std::string() : it->second;
            });
        err << forPeople(copier.ResultText() + ChangedText(done.changed)) << "\n";
        return copier.Failed() > 0 ? kFailure : kOk;
    }
    const bool recycle = a[0] == "recycle";
    std::string why;
    const NativePath trashFolder = recycle ? XdgFolders::FromEnvironment().UsableTrash(why) : NativePath();
    if (recycle && trashFolder.empty()) {
        err << "vantor-tool: nothing is moved to the Trash: " << why << "\n";
        return kFailure;
    }
    const FileOpCounts done = actOnAll(
        recycle ? FileOpMode::RecycleFiles : FileOpMode::DeleteFiles, std::move(rows.entries),
        [&](const ListedEntry& e, JobControl&) { return recycle ? TrashListed(e, trashFolder) : DeleteListed(e); }, out,
        err);
    err << forPeople(FilesLeftText(done.changed + done.failed, done.processed,
                         recycle ? FileOpMode::RecycleFiles : FileOpMode::DeleteFiles)
        + NotDoneText(done))
        << "\n";
    return actExit(done);
}

// What the find list window would list from an installation's settings, and
// the replacement in all of it.
int find(const Args& a, std::ostream& out, std::ostream& err)
{
    const bool replace = !a.empty() && a[0] == "replace";
    if (!((a.size() == 2 && a[0] == "list") || (a.size() == 3 && replace)))
        return usage(err, "find takes list INSTALL_DIR, or replace INSTALL_DIR REPLACEMENT");
    const std::optional<InstallFolder> data = installation(a[1], err);
    if (!data)
        return kFailure;
    const CFindConditions conditions = LoadFindConditions(data->FindSettings());
    if (replace && conditions.searchText.empty()) {
        err << "vantor-tool: " << forPeople(EmptySearchTextMessage()) << "\n";
        return kFailure;
    }
    RowPrinter rows(out);
    const ScanCounts counts
        = walkRoots(NativeRoots(conditions.folders, installRoot(a[1])), FindScanRules(conditions), rows);
    err << forPeople(FileScanEndText(counts)) << "\n";
    if (!replace)
        return kOk;
    // GB18030 holds every character typed (GBK would turn some into "?").
    const std::string replacement = ConvertCharset(a[2], "UTF-8", "GB18030");
    std::ostringstream acted; // the rows are printed already
    conditions.scanner->BeginRun();
    std::map<std::string, std::string> reasons; // of the files that failed, by path
    FileOpCounts done = actOnAll(
        FileOpMode::ReplaceInFiles, std::move(rows.entries),
        [&](const ListedEntry& e, JobControl&) {
            const ActResult result
                = conditions.scanner->ReplaceText(e, conditions.searchText, conditions.caseSensitive, replacement);
            if (result == ActResult::Failed)
                reasons[e.path.Bytes()] = conditions.scanner->LastFailure();
            return result;
        },
        acted, err,
        [&reasons](const NativePath& path) {
            const auto it = reasons.find(path.Bytes());
            return it == reasons.end() ? std::string() : it->second;
        });
    const std::vector<CContentScanner::LateResult> late = conditions.scanner->FinishRun();
    // Reported done, then not replaced after all: named like the others.
    for (const CContentScanner::LateResult& l : late)
        if (l.result == ActResult::Failed)
            err << "vantor-tool: could not act on " << EscapedName(l.entry.path.Bytes())
                << (l.reason.empty() ? std::string() : ": " + forPeople(l.reason)) << "\n";
    CountLate(late, done);
    out << forPeople(ReplacedText(done.processed) + NotDoneText(done)) << "\n";
    return actExit(done);
}

// Companion packages: made from a folder, listed, unpacked as the main
// program unpacks them (the result code is the exit code).
int package(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.size() == 3 && a[0] == "build") {
        std::string error;
        if (!BuildPackage(NativePath(a[1]), ProgramPath(a[2]), error)) {
            err << "vantor-tool: " << error << "\n";
            return kFailure;
        }
        return kOk;
    }
    if (a.size() == 2 && a[0] == "list") {
        std::vector<PackageEntry> entries;
        const PackageResult result = ReadPackageTable(ProgramPath(a[1]), entries);
        for (const PackageEntry& e : entries)
            out << e.size << "\t" << forPeople(e.name) << "\n";
        return static_cast<int>(result);
    }
    if (a.size() == 3 && a[0] == "unpack") {
        NativePath folder = ProgramPath(a[2]);
        if (!folder.empty() && folder.Bytes().back() != '/')
            folder = NativePath(folder.Bytes() + '/');
        return static_cast<int>(UnpackPackage(ProgramPath(a[1]), folder));
    }
    return usage(err, "package takes build FOLDER OUT, list PKG or unpack PKG FOLDER");
}

// Budget plans: an installation's plans, and one plan's report.
int plan(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.size() == 2 && a[0] == "list") {
        const std::optional<InstallFolder> data = installation(a[1], err);
        if (!data)
            return kFailure;
        for (const PlanEntry& e : ListPlans(ToolInstallFolder(a[1])))
            out << forPeople(e.name) << "\t" << e.Path().Bytes() << "\n";
        return kOk;
    }
    if (a.size() == 3 && a[0] == "report") {
        const NativePath file = ProgramPath(a[1]);
        CSectionFile plan;
        if (!FileExists(file) || plan.Load(file) != FileLoad::Loaded) {
            err << "vantor-tool: cannot read " << a[1] << "\n";
            return kFailure;
        }
        const std::string name = plan.Get(plan_file::Name);
        if (!WriteFileAtomic(ProgramPath(a[2]), ReportHtml(name, LoadPlanItems(file, CCategoryTable())))) {
            err << "vantor-tool: cannot write " << a[2] << "\n";
            return kFailure;
        }
        return kOk;
    }
    return usage(err, "plan takes list INSTALL_DIR or report PLAN_FILE OUT");
}

int catalogue(const Args& a, std::ostream& out, std::ostream& err)
{
    // Both words run the same code and differ only for the reader. The word is dropped, and
    // xorFile gets the KEY IN OUT it expects.
    if (a.size() != 4 || (a[0] != "scramble" && a[0] != "unscramble"))
        return usage(err, "catalogue takes scramble|unscramble KEY IN OUT");
    // The repeating-key XOR is its own inverse.
    return xorFile(Args(a.begin() + 1, a.end()), out, err);
}

// A signing key pair for releases: the private key readable by its owner
// only, the public key as the line an installation's [UPDATE_PUBLIC_KEY] takes.
int key(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.size() != 3 || a[0] != "generate")
        return usage(err, "key takes generate PRIVATE_FILE PUBLIC_FILE");
    // Both paths are checked before a key is made, so an existing public file stops the run before
    // the private one is written.
    for (const std::string& path : {a[1], a[2]})
        if (std::filesystem::exists(path)) {
            err << "vantor-tool: " << path << " exists; a key is never overwritten\n";
            return kFailure;
        }
    const SigningKeyPair keys = GenerateSigningKeys();
    // The modes let only the owner read the private key and everyone read the public one. The
    // public file is tried only after the private one was written.
    if (!WriteFileAtomic(ProgramPath(a[1]), keys.privateKey + "\n", 0600)
        || !WriteFileAtomic(ProgramPath(a[2]), keys.publicKey + "\n", 0644)) {
        err << "vantor-tool: cannot write the key files\n";
        return kFailure;
    }
    // Only the public key is printed; the private key goes to its file and nowhere else.
    out << keys.publicKey << "\n";
    return kOk;
}

int search(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.size() != 3)
        return usage(err, "search takes INSTALL_DIR KEYWORD CATEGORY");
    const std::optional<InstallFolder> found = installation(a[0], err);
    if (!found)
        return kFailure;
    const InstallFolder& folder = *found;
    GameCentreData games;
    games.LoadCatalogue(Settings::ForInstallation(folder), folder);
    const SearchResult result = SearchGames(games.catalogue, argText(a[1]), argText(a[2]));
    out << forPeople(result.title) << "\n";
    for (const GameRecord* row : result.rows)
        out << forPeople(row->Category()) << "\t" << forPeople(row->Name()) << "\t" << forPeople(row->PageUrl())
            << "\n";
    if (result.notFound) {
        err << forPeople(NotFoundMessage()) << "\n";
        return 3;
    }
    return kOk;
}

} // namespace

// Switches are read first, then the command is chosen, then it runs. All output goes to the two
// streams given, so a caller can capture a whole run.
int RunTool(const Args& args, std::ostream& out, std::ostream& err)
{
    using Command = std::function<int(const Args&, std::ostream&, std::ostream&)>;
    // A new command needs its entry here and its lines in kUsageText. Site is the one command
    // defined outside this file.
    static const std::map<std::string, Command> commands {
        {"digest", digest},
        {"section", section},
        {"xor", xorFile},
        {"get", get},
        {"unzip-first", unzipFirst},
        {"site", Site},
        {"catalogue", catalogue},
        {"search", search},
        {"junk", junk},
        {"batch", batch},
        {"find", find},
        {"package", package},
        {"plan", plan},
        {"key", key},
    };
    Args rest;
    // The globals outlive a run, so a second call in the same process would otherwise keep the
    // first one's switches.
    g_gbkOutput = false;
    g_nullRows = false;
    // Both switches are accepted before or after the command and are removed for every command, so
    // neither word can be passed on as a file name.
    for (const std::string& arg : args) {
        if (arg == "--gbk")
            g_gbkOutput = true;
        else if (arg == "--null")
            g_nullRows = true;
        else
            rest.push_back(arg);
    }
    // Cleared so that an error before a command is known shows the full usage and not that of an
    // earlier run.
    g_command.clear();
    if (rest.empty())
        return usage(err, "no command given");
    if (rest[0] == "--help" || rest[0] == "-h") {
        out << kUsageText;
        return kOk;
    }
    if (rest[0] == "--version") {
        out << "vantor-tool " << VANTOR_VERSION << "\n";
        return kOk;
    }
    const auto it = commands.find(rest[0]);
    if (it == commands.end())
        return usage(err, "unknown command '" + rest[0] + "'");
    // Set before the call, because the command's own usage errors look it up.
    g_command = rest[0];
    try {
        return it->second(Args(rest.begin() + 1, rest.end()), out, err);
    } catch (const UnnameablePath& unnameable) {
        err << "vantor-tool: " << EscapedName(unnameable.native)
            << " cannot be used: a backslash or bytes that are not UTF-8 text would make it another path\n";
        return kFailure;
    }
}

} // namespace vantor::tool
