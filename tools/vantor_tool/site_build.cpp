#include "vantor_tool/site.h"

#include "common/build_beside.h"
#include "core/release_serial.h"
#include "core/section_file.h"
#include "vantor_tool/site_layout.h"
#include "vantor_tool/site_write.h"
#include "vantor_tool/tool_paths.h"

#include <algorithm>
#include <filesystem>

namespace vantor::tool {

namespace fs = std::filesystem;

namespace {

// The mark of a folder a build writes into, beside the site it replaces.
constexpr const char* kBuildMark = ".vantor-site-build";

// The site where it really lies (links on the way resolved once): every
// check and the swap act on that one path. Empty when there is none.
fs::path realSite(const std::string& given, std::string& error)
{
    std::error_code ec;
    fs::path site = fs::path(given).lexically_normal();
    if (!site.has_filename())
        site = site.parent_path();
    site = fs::weakly_canonical(fs::absolute(site, ec), ec);
    if (ec || site.empty() || site == site.root_path() || !site.has_filename()) {
        error = "cannot build a site in " + given + ": nothing is replaced";
        return {};
    }
    return site;
}

// A release is published from its own folders, never through a link.
bool publishedFromItsOwnFolders(const std::string& release, std::string& error)
{
    std::error_code ec;
    for (const char* part : {"main.htm", "files", "www", "companions"}) {
        if (fs::is_symlink(fs::symlink_status(fs::path(release) / part, ec))) {
            error = (fs::path(release) / part).string()
                + " is a link: a release is published from its own "
                  "folders: nothing is replaced";
            return false;
        }
    }
    return true;
}

// Never a site that holds what the build reads, or lies inside it.
bool apartFromItsInputs(const fs::path& site, const SiteOptions& o, std::string& error)
{
    std::vector<std::string> inputs = o.keyFiles;
    inputs.push_back(o.release);
    for (const std::string& input : inputs) {
        std::error_code ec;
        const fs::path in = fs::weakly_canonical(fs::absolute(input, ec), ec);
        const auto [a, b] = std::mismatch(site.begin(), site.end(), in.begin(), in.end());
        if (a == site.end() || b == in.end()) {
            error = input + " and the site " + site.string() + " lie one inside the other: nothing is replaced";
            return false;
        }
    }
    return true;
}

// An earlier site (or an empty folder), which a build may replace.
bool isEarlierSite(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(folder, ec))
        && (fs::is_empty(folder, ec) || fs::is_regular_file(fs::symlink_status(folder / kSiteManifest, ec)));
}

// Only an earlier site (or nothing, or an empty folder) is replaced.
bool replacesOnlyAnEarlierSite(const fs::path& site, std::string& error)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(site, ec)))
        return true;
    if (!fs::is_directory(fs::symlink_status(site, ec))) {
        error = site.string() + " is not a folder: nothing is replaced";
        return false;
    }
    if (!isEarlierSite(site)) {
        error = site.string() + " is neither empty nor a site built before: nothing is replaced";
        return false;
    }
    return true;
}

// The release the site holds now, as installations took it (none when
// there is no site).
PublishedRelease previousRelease(const fs::path& site)
{
    std::error_code ec;
    CSectionFile file;
    if (!fs::exists(site, ec) || file.Load(ProgramPath((site / kSiteManifest).string())) != FileLoad::Loaded)
        return {};
    return PublishedRelease::FromManifest(file.Reader().TakeText());
}

std::string serialRefusal(const SerialChoice& choice, long long last, const std::string& site)
{
    switch (choice.refusal) {
    case SerialRefusal::None: break;
    case SerialRefusal::SignedBefore:
        return "the site in " + site + " is signed (release serial "
            + (last >= 0 ? std::to_string(last) : std::string("unreadable"))
            + "): sign this build too (--sign), or build into another folder";
    case SerialRefusal::UnreadableBefore:
        return "the release serial of the site in " + site + " cannot be read: nothing is replaced";
    case SerialRefusal::NoneToFollow:
        return "no earlier signed site in " + site
            + ": give the release serial with --serial N (above the last one published)";
    case SerialRefusal::Exhausted:
        return "the site in " + site + " has the highest release serial there is (" + std::to_string(kMaxReleaseSerial)
            + ")";
    case SerialRefusal::NotAbove:
        return "release serial " + std::to_string(choice.serial) + " is not above " + std::to_string(last)
            + ", the serial of the site in " + site;
    }
    return {};
}

// Gives `o.serial` the serial the new site takes after the one it replaces;
// `warning` says when installations would not trust its key.
bool takeSerial(const fs::path& site, SiteOptions& o, std::string& warning, std::string& error)
{
    const PublishedRelease previous = previousRelease(site);
    const SerialChoice choice = ChooseReleaseSerial(previous, o.signingKey, o.serial);
    if (!choice.Taken()) {
        error = serialRefusal(choice, previous.serial, site.string());
        return false;
    }
    o.serial = choice.serial;
    if (choice.untrustedKey)
        warning = "the site in " + site.string()
            + " was not signed with this key, nor did it name this key next (--next-key): installations "
              "that trust only its key refuse this release";
    return true;
}

// A site is for everyone to read, whatever the umask of its builder.
void makeReadableByAll(const fs::path& folder)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), it->is_directory() ? fs::perms(0755) : fs::perms(0644), ec);
    fs::permissions(folder, fs::perms(0755), ec);
}

// Writes the site beside `site` in a folder of its own, which replaces the
// site only when it is whole: a failed build leaves the site as it was. The
// number of files listed, or nothing.
std::optional<int> buildInPlaceOf(const fs::path& site, SiteOptions o, const std::string& warning, std::string& error)
{
    vantor::fs::BuildBeside beside(NativePath(site.string()), kBuildMark);
    if (!beside.IsOpen()) {
        error = "cannot make a folder beside " + site.string();
        return std::nullopt;
    }
    o.site = beside.Path().Bytes();
    std::optional<int> count;
    try {
        count = WriteSite(o, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!count)
        return std::nullopt;
    makeReadableByAll(beside.Path().Bytes());
    // An earlier site is removed; anything else (it changed while the site
    // was built) is put back and the new site dropped.
    using Swap = vantor::fs::BuildBeside::Swap;
    switch (beside.SwapIn([](const NativePath& old) { return isEarlierSite(old.Bytes()); })) {
    case Swap::Replaced: break;
    case Swap::NotMoved:
        error = "cannot put the new site in place of " + site.string() + ": nothing is replaced";
        return std::nullopt;
    case Swap::TargetChanged:
        error = site.string() + " changed while the site was built: nothing is replaced";
        return std::nullopt;
    case Swap::OldLeft:
        error = "the previous site, now " + EscapedName(beside.Path().Bytes()) + ", could not be removed";
        return count;
    }
    if (!warning.empty())
        error = error.empty() ? warning : error + "; " + warning;
    return count;
}

} // namespace

std::optional<int> BuildSite(const SiteOptions& options, std::string& error)
{
    const fs::path site = realSite(options.site, error);
    if (site.empty())
        return std::nullopt;
    // A site the program's paths cannot name ends the command before
    // anything is made beside it (the folder built beside it has the same
    // parent and a plain name).
    (void)ProgramPath(site.string() + "/");
    if (!publishedFromItsOwnFolders(options.release, error) || !apartFromItsInputs(site, options, error)
        || !replacesOnlyAnEarlierSite(site, error))
        return std::nullopt;
    SiteOptions o = options;
    std::string warning; // for a build that succeeds
    if (!takeSerial(site, o, warning, error))
        return std::nullopt;
    return buildInPlaceOf(site, o, warning, error);
}

} // namespace vantor::tool
