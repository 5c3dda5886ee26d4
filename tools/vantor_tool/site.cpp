#include "vantor_tool/site.h"

#include "common/build_beside.h"
#include "common/file_io.h"
#include "common/file_system.h"
#include "common/md5.h"
#include "common/native_path.h"
#include "common/release_signature.h"
#include "common/request_path.h"
#include "common/zip_extract.h"
#include "companions/package.h"
#include "core/release_serial.h"
#include "core/section_file.h"
#include "core/text_utils.h"

#include <httplib.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

#include <pthread.h>

namespace vantor::tool {

std::string ProgramPath(std::string_view native)
{
    if (std::optional<std::string> path = ProgramPathOf(native))
        return *path;
    throw UnnameablePath {std::string(native)};
}

InstallFolder ToolInstallFolder(std::string_view native)
{
    return InstallFolder(ProgramPath(std::filesystem::absolute(std::string(native)).string() + "/"));
}

namespace fs = std::filesystem;

namespace {

// Percent-encodes a path for a URL, keeping the separators.
std::string urlPath(const std::string& relative)
{
    std::string out;
    for (const unsigned char c : relative) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return out;
}

bool writeZip(const fs::path& archive, const std::string& entryName, const std::string& data)
{
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;
    zip_fileinfo info {};
    const bool ok = zipOpenNewFileInZip64(zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION, 1)
            == ZIP_OK
        && zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK
        && zipCloseFileInZip(zip) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// White space splits a file list line; a control byte makes the manifest no
// text, which every installation refuses whole.
bool hasBlankOrControl(const std::string& s) { return s.find(' ') != std::string::npos || HasControlByte(s); }

// The files of a release folder, in order. Everything in it is published:
// an entry that is not a folder or a regular file (a link, a pipe), or a
// folder that cannot be read, stops the build with `error`.
std::vector<fs::path> regularFiles(const fs::path& root, std::string& error)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return files;
    fs::recursive_directory_iterator it(root, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_regular_file(status)) {
            files.push_back(it->path());
        } else if (!fs::is_directory(status)) {
            error = "cannot publish " + it->path().string() + ": it is not a regular file or a folder";
            return {};
        }
    }
    if (ec) {
        error = "cannot read " + (it == fs::recursive_directory_iterator() ? root : it->path()).string() + ": "
            + ec.message();
        return {};
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A companion's id as the setup service takes it: letters, digits, '-', '_'.
bool isCompanionId(const std::string& id)
{
    return !id.empty() && id.size() <= 64
        && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// Each companions/ID/ folder of a release (a companion's install tree)
// becomes a package, delivered as a ZIP whose first entry it is, and the
// setup service's reply for that id.
bool publishCompanions(const SiteOptions& o, std::string& error)
{
    const fs::path site(o.site);
    std::error_code ec;
    const fs::path companions = fs::path(o.release) / "companions";
    if (!fs::is_directory(companions, ec))
        return true;
    fs::create_directories(site / "setup/packages", ec);
    for (const auto& entry : fs::directory_iterator(companions, ec)) {
        const std::string id = entry.path().filename().string();
        // A link is never followed out of the release.
        if (entry.is_symlink()) {
            error = "cannot publish companions/" + EscapedName(id) + ": it is a link";
            return false;
        }
        if (!entry.is_directory())
            continue;
        if (!isCompanionId(id)) {
            error = "cannot publish companions/" + EscapedName(id)
                + ": a companion's id is letters, digits, '-' and '_' (at most 64)";
            return false;
        }
        const fs::path package = site / "setup/packages" / (id + ".pak");
        if (!BuildPackage(entry.path().string(), ProgramPath(package.string()), error))
            return false;
        std::string bytes;
        if (!ReadFileBytes(ProgramPath(package.string()), bytes)) {
            error = "cannot read the package of " + id;
            return false;
        }
        fs::remove(package, ec);
        if (!writeZip(site / "setup/packages" / (id + ".zip"), id + ".pak", bytes)) {
            error = "cannot write the package of " + id;
            return false;
        }
        // Signed like the manifest (the package's SHA-256 and length on its
        // line, the signature last), and bound to its id and the release.
        std::string reply;
        if (!o.signingKey.empty())
            reply = "[ID]\r\n" + id + "\r\n[RELEASE_SERIAL]\r\n" + std::to_string(o.serial) + "\r\n";
        reply += "[FILE]\r\n" + CMd5::HexOf(bytes.data(), bytes.size()) + " LOCAL_PATH\\data\\setup\\" + id + ".pak "
            + o.base + "/setup/packages/" + id + ".zip";
        if (!o.signingKey.empty())
            reply += SignedFileFields(bytes);
        reply += "\r\nEND_DIDIZO_INFO\r\n";
        if (!o.signingKey.empty() && !SignText(reply, o.signingKey)) {
            error = "the signing key is not an Ed25519 private key";
            return false;
        }
        if (!WriteFileAtomic(ProgramPath((site / "setup" / (id + ".txt")).string()), reply)) {
            error = "cannot write the setup reply of " + id;
            return false;
        }
    }
    return true;
}

} // namespace

bool IsTemplateText(const std::string& path)
{
    for (const char* ext : {".htm", ".html", ".dat", ".ini", ".txt", ".asp"})
        if (path.ends_with(ext))
            return true;
    return false;
}

namespace {

// Writes the whole site into `o.site`, an empty folder, with `o.serial` final.
int buildInto(const SiteOptions& o, std::string& error)
{
    const fs::path release(o.release);
    const fs::path site(o.site);
    std::string manifest;
    if (!ReadFileBytes(ProgramPath((release / "main.htm").string()), manifest)) {
        error = "cannot read " + (release / "main.htm").string();
        return -1;
    }
    manifest = ReplaceAll(std::move(manifest), "{BASE}", o.base);
    if (!manifest.empty() && manifest.back() != '\n')
        manifest += "\r\n";
    const bool signing = !o.signingKey.empty();
    if (signing) {
        manifest += "[RELEASE_SERIAL]\r\n" + std::to_string(o.serial) + "\r\n";
        if (!o.nextPublicKey.empty())
            manifest += "[NEXT_PUBLIC_KEY]\r\n" + o.nextPublicKey + "\r\n";
    }

    std::error_code ec;
    fs::create_directories(site / "vantor", ec);
    fs::create_directories(site / "files", ec);

    std::string list = "[FILE_LIST_BEGIN]\r\n";
    int count = 0;
    const std::vector<fs::path> released = regularFiles(release / "files", error);
    if (!error.empty())
        return -1;
    for (const fs::path& file : released) {
        const std::string relative = fs::relative(file, release / "files").generic_string();
        if (hasBlankOrControl(relative)) {
            error = "a file list path cannot hold white space or control bytes: " + EscapedName(relative);
            return -1;
        }
        std::string data;
        if (!ReadFileBytes(ProgramPath(file.string()), data)) {
            error = "cannot read " + file.string();
            return -1;
        }
        if (IsTemplateText(relative))
            data = ReplaceAll(std::move(data), "{BASE}", o.base);
        for (const auto& [path, key] : o.scramble)
            if (path == relative)
                CTextReader::XorWithKey(data.data(), data.size(), key);
        const std::string digest = CMd5::HexOf(data.data(), data.size());
        const fs::path served = site / "files" / relative;
        fs::create_directories(served.parent_path(), ec);
        std::string url = o.base + "/files/" + urlPath(relative);
        // An address the launcher reads as an archive's is always published as one.
        const bool zipped
            = IsArchiveAddress(url) || (o.zipOver >= 0 && static_cast<long long>(data.size()) > o.zipOver);
        if (zipped) {
            url += ".zip";
            if (!writeZip(served.string() + ".zip", file.filename().string(), data)) {
                error = "cannot write " + served.string() + ".zip";
                return -1;
            }
        } else if (!WriteFileAtomic(ProgramPath(served.string()), data)) {
            error = "cannot write " + served.string();
            return -1;
        }
        // Paths in the list are written for every platform: GBK, backslashes.
        std::string listed = ProgramPath(relative);
        std::replace(listed.begin(), listed.end(), '/', '\\');
        std::string line = digest + " " + listed + " " + url;
        // Signed releases add the SHA-256 and the length, which readers of
        // three fields ignore, as long as the line stays within their limit.
        if (signing) {
            line += SignedFileFields(data);
            if (line.size() > 255) {
                error = "the signed file list line of " + relative + " is longer than 255 bytes";
                return -1;
            }
        }
        list += line + "\r\n";
        ++count;
    }
    list += "[FILE_LIST_END]\r\n[HTML_END]\r\n";

    const std::vector<fs::path> pages = regularFiles(release / "www", error);
    if (!error.empty())
        return -1;
    for (const fs::path& file : pages) {
        const fs::path target = site / fs::relative(file, release / "www");
        fs::create_directories(target.parent_path(), ec);
        std::string data;
        if (!ReadFileBytes(ProgramPath(file.string()), data)) {
            error = "cannot read " + file.string();
            return -1;
        }
        if (IsTemplateText(file.string()))
            data = ReplaceAll(std::move(data), "{BASE}", o.base);
        if (!WriteFileAtomic(ProgramPath(target.string()), data)) {
            error = "cannot write " + target.string();
            return -1;
        }
    }
    if (!publishCompanions(o, error))
        return -1;
    std::string reply = manifest + list;
    if (signing && !SignText(reply, o.signingKey)) {
        error = "the signing key is not an Ed25519 private key";
        return -1;
    }
    if (!WriteFileAtomic(ProgramPath((site / "vantor/main.asp").string()), reply)) {
        error = "cannot write " + (site / "vantor/main.asp").string();
        return -1;
    }
    return count;
}

// An earlier site (or an empty folder), which a build may replace.
bool isEarlierSite(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec))
        && (fs::is_empty(folder, ec) || fs::is_regular_file(fs::symlink_status(folder / "vantor/main.asp", ec)));
}

// What a build needs of the site it replaces, read once: kNoSerial for none.
PublishedRelease readPreviousSite(const fs::path& site)
{
    std::error_code ec;
    CSectionFile file;
    if (!fs::exists(site, ec) || file.Load(ProgramPath((site / "vantor/main.asp").string())) != 0)
        return {};
    return PublishedRelease::FromManifest(file.Reader().TakeText());
}

} // namespace

int BuildSite(const SiteOptions& options, std::string& error)
{
    SiteOptions o = options;
    std::string warning; // for a build that succeeds
    std::error_code ec;
    // The site where it really lies (links on the way resolved once): every
    // check and the swap act on that one path.
    fs::path site = fs::path(o.site).lexically_normal();
    if (!site.has_filename())
        site = site.parent_path();
    site = fs::weakly_canonical(fs::absolute(site, ec), ec);
    if (ec || site.empty() || site == site.root_path() || !site.has_filename()) {
        error = "cannot build a site in " + o.site + ": nothing is replaced";
        return -1;
    }
    // A site the program's paths cannot name ends the command before
    // anything is made beside it (the folder built beside it has the same
    // parent and a plain name).
    (void)ProgramPath(site.string() + "/");
    // A release is published from its own folders, never through a link.
    for (const char* part : {"main.htm", "files", "www", "companions"}) {
        if (fs::is_symlink(fs::symlink_status(fs::path(o.release) / part, ec))) {
            error = (fs::path(o.release) / part).string()
                + " is a link: a release is published from its own "
                  "folders: nothing is replaced";
            return -1;
        }
    }
    // Never a site that holds what the build reads, or lies inside it.
    std::vector<std::string> inputs = o.keyFiles;
    inputs.push_back(o.release);
    for (const std::string& input : inputs) {
        const fs::path in = fs::weakly_canonical(fs::absolute(input, ec), ec);
        const auto [a, b] = std::mismatch(site.begin(), site.end(), in.begin(), in.end());
        if (a == site.end() || b == in.end()) {
            error = input + " and the site " + site.string() + " lie one inside the other: nothing is replaced";
            return -1;
        }
    }
    // Only an earlier site (or nothing, or an empty folder) is replaced.
    if (fs::exists(fs::symlink_status(site, ec))) {
        if (!fs::is_directory(fs::symlink_status(site, ec))) {
            error = site.string() + " is not a folder: nothing is replaced";
            return -1;
        }
        if (!isEarlierSite(site)) {
            error = site.string() + " is neither empty nor a site built before: nothing is replaced";
            return -1;
        }
    }
    const PublishedRelease previous = readPreviousSite(site);
    const long long last = previous.serial;
    const SerialChoice choice = ChooseReleaseSerial(previous, o.signingKey, o.serial);
    switch (choice.refusal) {
    case SerialRefusal::None: break;
    case SerialRefusal::SignedBefore:
        error = "the site in " + site.string() + " is signed (release serial "
            + (last >= 0 ? std::to_string(last) : std::string("unreadable"))
            + "): sign this build too (--sign), or build into another folder";
        return -1;
    case SerialRefusal::UnreadableBefore:
        error = "the release serial of the site in " + site.string() + " cannot be read: nothing is replaced";
        return -1;
    case SerialRefusal::NoneToFollow:
        error = "no earlier signed site in " + site.string()
            + ": give the release serial with --serial N (above the last one published)";
        return -1;
    case SerialRefusal::Exhausted:
        error = "the site in " + site.string() + " has the highest release serial there is ("
            + std::to_string(kMaxReleaseSerial) + ")";
        return -1;
    case SerialRefusal::NotAbove:
        error = "release serial " + std::to_string(choice.serial) + " is not above " + std::to_string(last)
            + ", the serial of the site in " + site.string();
        return -1;
    }
    o.serial = choice.serial;
    if (choice.untrustedKey)
        warning = "the site in " + site.string()
            + " was not signed with this key, nor did it name this key next (--next-key): installations "
              "that trust only its key refuse this release";
    // Built beside the site in a folder of its own, marked as a build's,
    // which replaces the site only when it is whole: a failed build leaves
    // the site as it was.
    vantor::fs::BuildBeside beside(site.string(), ".vantor-site-build");
    if (!beside.IsOpen()) {
        error = "cannot make a folder beside " + site.string();
        return -1;
    }
    o.site = beside.Path();
    int count = -1;
    try {
        count = buildInto(o, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (count < 0)
        return -1;
    // A site is for everyone to read, whatever the umask of its builder.
    const fs::path staging(beside.Path());
    for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), it->is_directory() ? fs::perms(0755) : fs::perms(0644), ec);
    fs::permissions(staging, fs::perms(0755), ec);
    // An earlier site is removed; anything else (it changed while the site
    // was built) is put back and the new site dropped.
    switch (beside.SwapIn([](const std::string& old) { return isEarlierSite(old); })) {
    case vantor::fs::BuildBeside::Swap::Replaced: break;
    case vantor::fs::BuildBeside::Swap::NotMoved:
        error = "cannot put the new site in place of " + site.string() + ": nothing is replaced";
        return -1;
    case vantor::fs::BuildBeside::Swap::TargetChanged:
        error = site.string() + " changed while the site was built: nothing is replaced";
        return -1;
    case vantor::fs::BuildBeside::Swap::OldLeft:
        error = "the previous site, now " + beside.Path() + ", could not be removed";
        return count;
    }
    if (!warning.empty())
        error = error.empty() ? warning : error + "; " + warning;
    return count;
}

namespace {

int usage(std::ostream& err, const std::string& why)
{
    err << "vantor-tool: " << why << "\n"
        << "usage: vantor-tool site build RELEASE SITE --base URL [--zip-over BYTES] [--scramble PATH=KEY]...\n"
        << "                              [--sign PRIVATE_FILE [--serial N] [--next-key PUBLIC_FILE]]\n"
        << "       vantor-tool site serve SITE [--host HOST] [--port N] [--port-file FILE]\n";
    return 2;
}

// Options after the positional arguments: --name value pairs.
bool readOptions(const std::vector<std::string>& a, std::size_t from, std::map<std::string, std::string>& options,
    const std::vector<std::string>& known)
{
    for (std::size_t i = from; i < a.size(); i += 2) {
        if (i + 1 >= a.size() || std::find(known.begin(), known.end(), a[i]) == known.end())
            return false;
        options[a[i]] = a[i + 1];
    }
    return true;
}

// A key file: one line of base64 text.
bool readKeyFile(const std::string& path, std::string& key, std::ostream& err)
{
    if (!ReadFileBytes(ProgramPath(path), key)) {
        err << "vantor-tool: cannot read " << path << "\n";
        return false;
    }
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
        key.pop_back();
    return true;
}

int build(const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    std::map<std::string, std::string> options;
    // --scramble PATH=KEY may be given several times.
    std::vector<std::pair<std::string, std::string>> scramble;
    std::vector<std::string> rest(a.begin(), a.begin() + std::min<std::size_t>(a.size(), 3));
    for (std::size_t i = 3; i < a.size(); ++i) {
        if (a[i] == "--scramble" && i + 1 < a.size()) {
            const std::size_t eq = a[i + 1].find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == a[i + 1].size())
                return usage(err, "--scramble takes PATH=KEY");
            scramble.emplace_back(a[i + 1].substr(0, eq), a[i + 1].substr(eq + 1));
            ++i;
            continue;
        }
        rest.push_back(a[i]);
    }
    if (rest.size() < 3 || !readOptions(rest, 3, options, {"--base", "--zip-over", "--sign", "--serial", "--next-key"})
        || !options.count("--base"))
        return usage(err,
            "site build takes RELEASE SITE --base URL [--zip-over BYTES] [--scramble PATH=KEY]... "
            "[--sign PRIVATE_FILE [--serial N] [--next-key PUBLIC_FILE]]");
    SiteOptions o {a[1], a[2], options["--base"], -1, scramble, {}, -1, {}};
    if (options.count("--sign") && !readKeyFile(options["--sign"], o.signingKey, err))
        return 1;
    // The private key is its owner's alone (key generate writes it so).
    if (std::error_code ec; options.count("--sign")
        && (fs::status(options["--sign"], ec).permissions() & (fs::perms::group_all | fs::perms::others_all))
            != fs::perms::none)
        err << "vantor-tool: warning: " << options["--sign"]
            << " can be read by other users; the private key should be its owner's alone (chmod 600)\n";
    for (const char* keyOption : {"--sign", "--next-key"})
        if (options.count(keyOption))
            o.keyFiles.push_back(options[keyOption]);
    if (options.count("--next-key") && !readKeyFile(options["--next-key"], o.nextPublicKey, err))
        return 1;
    if ((options.count("--serial") || options.count("--next-key")) && o.signingKey.empty())
        return usage(err, "--serial and --next-key go with --sign");
    if (options.count("--serial") && !ReadWholeNumber(options["--serial"], kMaxReleaseSerial, o.serial))
        return usage(err, "--serial takes a whole number up to " + std::to_string(kMaxReleaseSerial));
    if (!o.nextPublicKey.empty() && !IsPublicKey(o.nextPublicKey))
        return usage(err, "--next-key takes a file holding a public key");
    while (!o.base.empty() && o.base.back() == '/')
        o.base.pop_back();
    if (options.count("--zip-over") && !ReadWholeNumber(options["--zip-over"], 1LL << 40, o.zipOver))
        return usage(err, "--zip-over takes a number of bytes");
    std::string error;
    const int count = BuildSite(o, error);
    if (count < 0) {
        err << "vantor-tool: " << error << "\n";
        return 1;
    }
    if (!error.empty())
        err << "vantor-tool: warning: " << error << "\n";
    out << "site: " << count << " files listed in " << EscapedName((fs::path(o.site) / "vantor/main.asp").string())
        << "\n";
    return 0;
}

int serve(const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    std::map<std::string, std::string> options;
    if (a.size() < 2 || !readOptions(a, 2, options, {"--host", "--port", "--port-file"}))
        return usage(err, "site serve takes SITE [--host HOST] [--port N] [--port-file FILE]");
    const fs::path site(a[1]);
    const std::string host = options.count("--host") ? options["--host"] : "127.0.0.1";
    long long port = 0;
    if (options.count("--port") && !ReadWholeNumber(options["--port"], 65535, port))
        return usage(err, "--port takes a number from 0 to 65535");
    std::error_code ec;
    if (!fs::is_regular_file(site / "vantor/main.asp", ec)) {
        err << "vantor-tool: no built site in " << site.string() << "\n";
        return 1;
    }

    httplib::Server server;
    // A client's run of files goes over one connection, each answer sent at once.
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);
    server.set_file_extension_and_mimetype_mapping("swf", "application/x-shockwave-flash");
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("asp", "text/html; charset=gb2312");
    // As Debian's table of types has it, so a site served by nginx reads alike.
    server.set_file_extension_and_mimetype_mapping("js", "application/javascript");
    // The manifest answers whatever the query.
    server.Get("/vantor/main.asp", [&](const httplib::Request&, httplib::Response& res) {
        std::string body;
        if (!ReadFileBytes(ProgramPath((site / "vantor/main.asp").string()), body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, "text/html; charset=gb2312");
    });
    // The setup service: the reply prepared for a companion's id; an unknown
    // id gets a page without the end marker, which sends the user to the website.
    server.Get("/setup/getinfo.asp", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.get_param_value("id");
        std::string body;
        if (!isCompanionId(id) || !ReadFileBytes(ProgramPath((site / "setup" / (id + ".txt")).string()), body))
            body = "no such program\r\n";
        res.set_content(body, "text/html; charset=gb2312");
    });
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (IsCleanRequestPath(req.path))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 400;
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_mount_point("/", site.string());
    server.set_logger([&err](const httplib::Request& req, const httplib::Response& res) {
        err << req.method << " " << req.target << " " << res.status << std::endl;
    });

    const int bound = port == 0 ? server.bind_to_any_port(host)
                                : (server.bind_to_port(host, static_cast<int>(port)) ? static_cast<int>(port) : -1);
    if (bound <= 0) {
        err << "vantor-tool: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    if (options.count("--port-file")
        && !WriteFileAtomic(ProgramPath(options["--port-file"]), std::to_string(bound) + "\n")) {
        err << "vantor-tool: cannot write " << options["--port-file"] << "\n";
        return 1;
    }
    out << "serving " << site.string() << " at http://" << host << ":" << bound << "/" << std::endl;

    // SIGINT and SIGTERM end the server; a thread of its own waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    });
    server.listen_after_bind();
    // The server may also stop without a signal; wake the waiter then.
    if (waiter.joinable()) {
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    }
    return 0;
}

} // namespace

int Site(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (!args.empty() && args[0] == "build")
        return build(args, out, err);
    if (!args.empty() && args[0] == "serve")
        return serve(args, out, err);
    return usage(err, "site takes 'build' or 'serve'");
}

} // namespace vantor::tool
