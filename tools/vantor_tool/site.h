#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantor::tool {

// vantor-tool site build RELEASE SITE --base URL [--zip-over BYTES]
// vantor-tool site serve SITE [--host HOST] [--port N] [--port-file FILE]
// The command's exit status (ExitCode).
[[nodiscard]] int Site(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct SiteOptions {
    std::string release; // main.htm, files/, optionally www/
    std::string site; // output folder
    std::string base; // the address the site is served at
    long long zipOver = -1; // files larger than this are delivered as ZIP archives; -1: none
    // Files of files/ scrambled with a repeating-key XOR as they are published:
    // path relative to files/ (with '/'), and the key.
    std::vector<std::pair<std::string, std::string>> scramble;
    // Signing: the private key (base64; empty: the release is not signed), the
    // release serial (-1: the previous site's plus one, or 1), and a next
    // public key the release names for the installations to trust next.
    std::string signingKey {};
    long long serial = -1;
    std::string nextPublicKey {};
    // The key files read: a site is never built over a folder holding them.
    std::vector<std::string> keyFiles {};
};

// Text files of a release (by extension) in which {BASE} stands for the site's address.
bool IsTemplateText(const std::string& path);

// Writes the static site of a release: vantor/main.asp (the release's main.htm
// with {BASE} replaced, then the generated file list and "[HTML_END]"), the
// files under files/, and www/ copied to the site's root. In text files
// ({BASE} templates) the address is filled in before digests are taken. Gives
// the number of listed files, or nothing with a reason in `error` (on success
// `error` may hold a warning). The site is built beside SITE and put in its
// place whole; SITE must be missing, empty or a site built before, and hold
// neither the release nor a key file.
[[nodiscard]] std::optional<int> BuildSite(const SiteOptions& options, std::string& error);

} // namespace vantor::tool
