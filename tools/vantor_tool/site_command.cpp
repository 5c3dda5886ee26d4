/*
 * Turns the words after `vantor-tool site` into a site build or a running server, and their
 * outcome into an exit status and messages. The first word picks the subcommand and stays in the
 * list handed on, so positional arguments start at index 1. For a build, the options are checked
 * and the key files read into one SiteOptions before BuildSite touches the output folder; for
 * serving, a ServeOptions goes to ServeSite, which keeps control until the server stops. Wrong
 * arguments end with 2 and failed work with 1, the reason going to `err`.
 */
#include "vantor_tool/site.h"

#include "common/file_io.h"
#include "common/native_path.h"
#include "common/release_signature.h"
#include "core/release_serial.h"
#include "core/text_utils.h"
#include "vantor_tool/site_layout.h"
#include "vantor_tool/site_serve.h"
#include "vantor_tool/tool_paths.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>

namespace vantor::tool {

namespace fs = std::filesystem;

namespace {

// Gives the exit status for wrong arguments, so a caller can print the reason and leave in one
// `return usage(...)`.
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
    // Steps by two, so a name without its value fails the bounds test before a[i + 1] is read. A
    // name given twice keeps its last value.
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
    // Only the end is trimmed: an editor's closing newline would otherwise become part of the key.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
        key.pop_back();
    return true;
}

int build(const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    std::map<std::string, std::string> options;
    // --scramble PATH=KEY may be given several times.
    std::vector<std::pair<std::string, std::string>> scramble;
    // Takes "build", RELEASE and SITE as they stand; the min keeps a shorter list from being read
    // past its end.
    std::vector<std::string> rest(a.begin(), a.begin() + std::min<std::size_t>(a.size(), 3));
    // Repeated --scramble pairs are taken out here because the option map holds one value per
    // name. A --scramble that is the last word stays in `rest`, where readOptions refuses it as
    // unknown.
    for (std::size_t i = 3; i < a.size(); ++i) {
        if (a[i] == "--scramble" && i + 1 < a.size()) {
            // The first '=' splits, so a key may hold one but a path may not: "a/b.dat=x=y" gives
            // path "a/b.dat" and key "x=y".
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
    // Filled by position, so the order must match the fields of SiteOptions; keyFiles, the last
    // one, keeps its default.
    SiteOptions o {a[1], a[2], options["--base"], -1, scramble, {}, -1, {}};
    if (options.count("--sign") && !readKeyFile(options["--sign"], o.signingKey, err))
        return 1;
    // The private key is its owner's alone (key generate writes it so).
    if (std::error_code ec; options.count("--sign")
        && (fs::status(options["--sign"], ec).permissions() & (fs::perms::group_all | fs::perms::others_all))
            != fs::perms::none)
        err << "vantor-tool: warning: " << options["--sign"]
            << " can be read by other users; the private key should be its owner's alone (chmod 600)\n";
    // BuildSite refuses a site folder that contains one of these files, so both must be recorded
    // before it is called.
    for (const char* keyOption : {"--sign", "--next-key"})
        if (options.count(keyOption))
            o.keyFiles.push_back(options[keyOption]);
    if (options.count("--next-key") && !readKeyFile(options["--next-key"], o.nextPublicKey, err))
        return 1;
    // Tests the key that was read, so it has to come after --sign is handled.
    if ((options.count("--serial") || options.count("--next-key")) && o.signingKey.empty())
        return usage(err, "--serial and --next-key go with --sign");
    if (options.count("--serial") && !ReadWholeNumber(options["--serial"], kMaxReleaseSerial, o.serial))
        return usage(err, "--serial takes a whole number up to " + std::to_string(kMaxReleaseSerial));
    if (!o.nextPublicKey.empty() && !IsPublicKey(o.nextPublicKey))
        return usage(err, "--next-key takes a file holding a public key");
    // The site writer appends "/files/..." to the base, so "BASE/" would give "BASE//files/...".
    while (!o.base.empty() && o.base.back() == '/')
        o.base.pop_back();
    // The limit is 2^40 bytes. The size test is strict: with 1000, a file of 1000 bytes is not
    // zipped for its size, one of 1001 is.
    if (options.count("--zip-over") && !ReadWholeNumber(options["--zip-over"], 1LL << 40, o.zipOver))
        return usage(err, "--zip-over takes a number of bytes");
    std::string error;
    const std::optional<int> count = BuildSite(o, error);
    if (!count) {
        err << "vantor-tool: " << error << "\n";
        return 1;
    }
    // With a count present, text in `error` is a warning about a site that was built, so the
    // status stays 0.
    if (!error.empty())
        err << "vantor-tool: warning: " << error << "\n";
    out << "site: " << *count << " files listed in " << EscapedName((fs::path(o.site) / kSiteManifest).string())
        << "\n";
    return 0;
}

int serve(const std::vector<std::string>& a, std::ostream& out, std::ostream& err)
{
    std::map<std::string, std::string> options;
    if (a.size() < 2 || !readOptions(a, 2, options, {"--host", "--port", "--port-file"}))
        return usage(err, "site serve takes SITE [--host HOST] [--port N] [--port-file FILE]");
    ServeOptions o {a[1]};
    if (options.count("--host"))
        o.host = options["--host"];
    // Stays 0 without --port, which lets the server take any free port.
    long long port = 0;
    if (options.count("--port") && !ReadWholeNumber(options["--port"], 65535, port))
        return usage(err, "--port takes a number from 0 to 65535");
    o.port = static_cast<int>(port);
    // Left unset, no file is written; the port is still printed to `out`.
    if (options.count("--port-file"))
        o.portFile = options["--port-file"];
    return ServeSite(o, out, err);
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
