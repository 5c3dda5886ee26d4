#include "vantor_tool/site_write.h"

#include "common/file_io.h"
#include "common/md5.h"
#include "common/native_path.h"
#include "common/release_signature.h"
#include "common/zip_extract.h"
#include "companions/package.h"
#include "core/main_htm_keys.h"
#include "core/section_file.h"
#include "core/setup_reply_keys.h"
#include "core/text_utils.h"
#include "vantor_tool/site_layout.h"
#include "vantor_tool/tool_paths.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>

namespace vantor::tool {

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

bool readFile(const fs::path& file, std::string& data, std::string& error)
{
    if (ReadFileBytes(ProgramPath(file.string()), data))
        return true;
    error = "cannot read " + file.string();
    return false;
}

bool writeFile(const fs::path& file, const std::string& data, std::string& error)
{
    if (WriteFileAtomic(ProgramPath(file.string()), data))
        return true;
    error = "cannot write " + file.string();
    return false;
}

// Signs a manifest or a setup reply when the release is signed.
bool signIfSigning(const SiteOptions& o, std::string& text, std::string& error)
{
    if (o.signingKey.empty() || SignText(text, o.signingKey))
        return true;
    error = "the signing key is not an Ed25519 private key";
    return false;
}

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

// The setup service's reply for a companion's package: signed like the
// manifest (the package's SHA-256 and length on its line, the signature
// last), and bound to its id and the release.
bool writeSetupReply(const SiteOptions& o, const std::string& id, const std::string& package, std::string& error)
{
    std::string reply;
    if (!o.signingKey.empty())
        reply = KeyLines(setup_reply::Id.marker, id)
            + KeyLines(setup_reply::ReleaseSerial.marker, std::to_string(o.serial));
    reply += MarkerLine(setup_reply::File.marker) + CMd5::HexOf(package.data(), package.size())
        + " LOCAL_PATH\\data\\setup\\" + id + ".pak " + o.base + "/setup/packages/" + id + ".zip";
    if (!o.signingKey.empty())
        reply += SignedFileFields(package);
    reply += "\r\n" + MarkerLine(setup_reply::End);
    if (!signIfSigning(o, reply, error))
        return false;
    if (!WriteFileAtomic(ProgramPath((fs::path(o.site) / SetupReplyPath(id)).string()), reply)) {
        error = "cannot write the setup reply of " + id;
        return false;
    }
    return true;
}

// A companion's install tree as a package, delivered as a ZIP whose first
// entry it is.
bool publishPackage(
    const SiteOptions& o, const fs::path& tree, const std::string& id, std::string& bytes, std::string& error)
{
    const fs::path packages = fs::path(o.site) / "setup/packages";
    const fs::path package = packages / (id + ".pak");
    if (!BuildPackage(NativePath(tree.string()), ProgramPath(package.string()), error))
        return false;
    if (!ReadFileBytes(ProgramPath(package.string()), bytes)) {
        error = "cannot read the package of " + id;
        return false;
    }
    std::error_code ec;
    fs::remove(package, ec);
    if (!writeZip(packages / (id + ".zip"), id + ".pak", bytes)) {
        error = "cannot write the package of " + id;
        return false;
    }
    return true;
}

// Each companions/ID/ folder of a release (a companion's install tree)
// becomes a package and the setup service's reply for that id.
bool publishCompanions(const SiteOptions& o, std::string& error)
{
    std::error_code ec;
    const fs::path companions = fs::path(o.release) / "companions";
    if (!fs::is_directory(companions, ec))
        return true;
    fs::create_directories(fs::path(o.site) / "setup/packages", ec);
    for (const auto& entry : fs::directory_iterator(companions, ec)) {
        const std::string id = entry.path().filename().string();
        // A link is never followed out of the release.
        if (entry.is_symlink()) {
            error = "cannot publish companions/" + EscapedName(id) + ": it is a link";
            return false;
        }
        if (!entry.is_directory())
            continue;
        if (!IsCompanionId(id)) {
            error = "cannot publish companions/" + EscapedName(id)
                + ": a companion's id is letters, digits, '-' and '_' (at most 64)";
            return false;
        }
        std::string package;
        if (!publishPackage(o, entry.path(), id, package, error) || !writeSetupReply(o, id, package, error))
            return false;
    }
    return true;
}

// The release's main.htm with {BASE} filled in, then (signed) the serial and
// the next key: the manifest before its file list.
bool manifestHead(const SiteOptions& o, std::string& manifest, std::string& error)
{
    if (!readFile(fs::path(o.release) / "main.htm", manifest, error))
        return false;
    manifest = ReplaceAll(std::move(manifest), "{BASE}", o.base);
    if (!manifest.empty() && manifest.back() != '\n')
        manifest += "\r\n";
    if (!o.signingKey.empty()) {
        manifest += KeyLines(main_htm::ReleaseSerial.marker, std::to_string(o.serial));
        if (!o.nextPublicKey.empty())
            manifest += KeyLines(main_htm::NextPublicKey.marker, o.nextPublicKey);
    }
    return true;
}

// Publishes one file of the release's files/ (at `relative`, with '/')
// under the site's files/: its line in the file list, or false.
bool publishFile(
    const SiteOptions& o, const fs::path& file, const std::string& relative, std::string& line, std::string& error)
{
    if (hasBlankOrControl(relative)) {
        error = "a file list path cannot hold white space or control bytes: " + EscapedName(relative);
        return false;
    }
    std::string data;
    if (!readFile(file, data, error))
        return false;
    if (IsTemplateText(relative))
        data = ReplaceAll(std::move(data), "{BASE}", o.base);
    for (const auto& [path, key] : o.scramble)
        if (path == relative)
            CTextReader::XorWithKey(data.data(), data.size(), key);
    const std::string digest = CMd5::HexOf(data.data(), data.size());
    const fs::path served = fs::path(o.site) / "files" / relative;
    std::error_code ec;
    fs::create_directories(served.parent_path(), ec);
    std::string url = o.base + "/files/" + urlPath(relative);
    // An address the launcher reads as an archive's is always published as one.
    const bool zipped = IsArchiveAddress(url) || (o.zipOver >= 0 && static_cast<long long>(data.size()) > o.zipOver);
    if (zipped) {
        url += ".zip";
        if (!writeZip(served.string() + ".zip", file.filename().string(), data)) {
            error = "cannot write " + served.string() + ".zip";
            return false;
        }
    } else if (!writeFile(served, data, error)) {
        return false;
    }
    // Paths in the list are written for every platform: GBK, backslashes.
    std::string listed = *ProgramPath(relative).ProgramText();
    std::replace(listed.begin(), listed.end(), '/', '\\');
    line = digest + " " + listed + " " + url;
    // Signed releases add the SHA-256 and the length, which readers of
    // three fields ignore, as long as the line stays within their limit.
    if (!o.signingKey.empty()) {
        line += SignedFileFields(data);
        if (line.size() > 255) {
            error = "the signed file list line of " + relative + " is longer than 255 bytes";
            return false;
        }
    }
    return true;
}

// Publishes the release's files/: the file list, or false.
bool publishFiles(const SiteOptions& o, std::string& list, int& count, std::string& error)
{
    const fs::path files = fs::path(o.release) / "files";
    const std::vector<fs::path> released = regularFiles(files, error);
    if (!error.empty())
        return false;
    list = MarkerLine(main_htm::FileListBegin);
    count = 0;
    for (const fs::path& file : released) {
        std::string line;
        if (!publishFile(o, file, fs::relative(file, files).generic_string(), line, error))
            return false;
        list += line + "\r\n";
        ++count;
    }
    list += MarkerLine(main_htm::FileListEnd) + MarkerLine(main_htm::HtmlEnd);
    return true;
}

// Copies the release's www/ to the site's root, {BASE} filled in.
bool copyPages(const SiteOptions& o, std::string& error)
{
    const fs::path www = fs::path(o.release) / "www";
    const std::vector<fs::path> pages = regularFiles(www, error);
    if (!error.empty())
        return false;
    for (const fs::path& file : pages) {
        const fs::path target = fs::path(o.site) / fs::relative(file, www);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        std::string data;
        if (!readFile(file, data, error))
            return false;
        if (IsTemplateText(file.string()))
            data = ReplaceAll(std::move(data), "{BASE}", o.base);
        if (!writeFile(target, data, error))
            return false;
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

std::optional<int> WriteSite(const SiteOptions& o, std::string& error)
{
    const fs::path site(o.site);
    std::string manifest;
    if (!manifestHead(o, manifest, error))
        return std::nullopt;
    std::error_code ec;
    fs::create_directories((site / kSiteManifest).parent_path(), ec);
    fs::create_directories(site / "files", ec);
    std::string list;
    int count = 0;
    if (!publishFiles(o, list, count, error) || !copyPages(o, error) || !publishCompanions(o, error))
        return std::nullopt;
    manifest += list;
    if (!signIfSigning(o, manifest, error) || !writeFile(site / kSiteManifest, manifest, error))
        return std::nullopt;
    return count;
}

} // namespace vantor::tool
