#include "common/xdg_folders.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/native_path.h"

#include <algorithm>
#include <cstdlib>

namespace vantor {

namespace {

std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// A folder named by its own last name below its resolved parent: a folder
// that is a link stays the link (whoever walks it sees a link, never its
// target under the folder's name). "//", "/./" and ".." before the last
// name are resolved with the parent.
std::string ownNameFolder(const std::string& value)
{
    std::string v = value;
    for (;;) {
        while (v.size() > 1 && v.back() == '/')
            v.pop_back();
        if (v.size() > 2 && v.ends_with("/.")) {
            v.resize(v.size() - 2);
            continue;
        }
        break;
    }
    const std::size_t slash = v.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : v.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return fs::CanonicalFolder(NativePath(value)).Bytes();
    const std::string parent = fs::CanonicalFolder(NativePath(v.substr(0, slash + 1))).Bytes();
    return parent.empty() ? std::string() : parent + name + "/";
}

// An XDG folder: ignored (the default taken) when unset, empty or relative,
// when it is "/", the home itself or a folder above the home.
NativePath folderFromEnvironment(const char* name, const NativePath& home, const NativePath& fallback)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return fallback;
    // Compared in one spelling: "//", "/./", ".." and links resolved.
    const std::string folder = fs::CanonicalFolder(NativePath(value)).Bytes();
    if (folder.empty() || folder == "/" || home.Bytes().starts_with(folder))
        return fallback;
    return NativePath(ownNameFolder(value));
}

// The home folder: HOME when it is absolute and a folder of the user's own,
// else the account's home from the user database; a HOME set to anything
// else goes into `refused`.
NativePath homeFolder(std::optional<NativePath>& refused)
{
    const char* value = std::getenv("HOME");
    if (value != nullptr && value[0] == '/' && fs::IsOwnFolder(NativePath(value)))
        return fs::CanonicalFolder(NativePath(value));
    if (value != nullptr) // set, also when empty
        refused = NativePath(value);
    NativePath account = XdgFolders::AccountHomeFolder();
    return account.empty() ? NativePath("/") : account;
}

// Where a folder is, or would be made: the real path of its nearest
// existing ancestor (links resolved), then the names still missing; and
// that ancestor.
struct Whereabouts {
    std::string folder;
    std::string existing;
};
Whereabouts whereabouts(const std::string& folder)
{
    std::string existing = folder;
    std::string missing;
    for (;;) {
        if (const fs::Folder open = fs::Folder::Open(NativePath(existing)); open.IsOpen() || existing == "/")
            break;
        const std::size_t slash = existing.rfind('/', existing.size() - 2);
        missing = existing.substr(slash + 1) + missing;
        existing.resize(slash + 1);
    }
    const std::string real = fs::CanonicalFolder(NativePath(existing)).Bytes();
    return {real + missing, real};
}

} // namespace

XdgFolders XdgFolders::FromEnvironment()
{
    XdgFolders f;
    f.home = homeFolder(f.refusedHome);
    f.dataHome = folderFromEnvironment("XDG_DATA_HOME", f.home, f.home / ".local/share/");
    f.configHome = folderFromEnvironment("XDG_CONFIG_HOME", f.home, f.home / ".config/");
    f.cacheHome = folderFromEnvironment("XDG_CACHE_HOME", f.home, f.home / ".cache/");
    return f;
}

NativePath XdgFolders::Desktop() const
{
    std::string dirs;
    if (ReadFileBytes(configHome / "user-dirs.dirs", dirs)) {
        std::size_t at = 0;
        while (at < dirs.size()) {
            std::size_t end = dirs.find('\n', at);
            if (end == std::string::npos)
                end = dirs.size();
            std::string line = dirs.substr(at, end - at);
            at = end + 1;
            constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
            if (!line.starts_with(kKey) || line.back() != '"')
                continue;
            std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
            if (value.starts_with("$HOME/"))
                return NativePath(withSeparator(home.Bytes() + value.substr(6)));
            if (value.starts_with("/"))
                return NativePath(withSeparator(value));
        }
    }
    return home / "Desktop/";
}

std::string_view XdgFolders::WhyNotTheUsers(
    const NativePath& folderPath, const NativePath& accountHomePath, bool homeItself)
{
    const std::string& folder = folderPath.Bytes();
    const std::string& accountHome = accountHomePath.Bytes();
    static constexpr std::string_view kSystemTrees[] = {"/bin/", "/boot/", "/dev/", "/etc/", "/lib/", "/lib32/",
        "/lib64/", "/libx32/", "/opt/", "/proc/", "/run/", "/sbin/", "/srv/", "/sys/", "/usr/", "/var/"};
    const Whereabouts at = whereabouts(folder);
    for (const std::string& spelling : {folder, at.folder})
        for (std::string_view tree : kSystemTrees)
            if (spelling.starts_with(tree))
                return "it lies in the system's folders";
    const bool accountsHome = !homeItself && at.folder == accountHome; // /root for root
    if (!accountsHome && std::count(at.folder.begin(), at.folder.end(), '/') < 3)
        return kHoldsMoreThanTheUsers;
    if (homeItself && !accountHome.empty() && accountHome.starts_with(at.folder))
        return kHoldsMoreThanTheUsers;
    const fs::Folder open = fs::Folder::Open(NativePath(at.existing));
    if (!open.IsOpen() || open.Status().owner != fs::CurrentUser())
        return "it belongs to another user";
    // Every folder above it: root's or the user's, and not open to everyone's
    // writes unless sticky (as /tmp).
    for (std::size_t slash = 0; slash + 1 < at.existing.size(); slash = at.existing.find('/', slash + 1)) {
        const fs::Folder step = fs::Folder::Open(NativePath(at.existing.substr(0, slash + 1)));
        const fs::EntryStatus status = step.Status();
        if (!step.IsOpen() || (status.owner != 0 && status.owner != fs::CurrentUser())
            || ((status.mode & 002) != 0 && (status.mode & 01000) == 0))
            return "a folder on its way is another user's to change";
    }
    return {};
}

NativePath XdgFolders::AccountHomeFolder()
{
    const NativePath account = fs::AccountHome();
    return account.Bytes().starts_with('/') ? fs::CanonicalFolder(account) : NativePath();
}

NativePath XdgFolders::UsableTrash(std::string& why) const
{
    // A data folder of a refused home's (not named by XDG_DATA_HOME) is the
    // account's real one, which a refused home never stands for.
    if (refusedHome && dataHome == home / ".local/share/") {
        why = "HOME names no existing folder of the user running the program";
        return {};
    }
    const NativePath account = AccountHomeFolder();
    for (const NativePath& folder : {dataHome, Trash()}) {
        const std::string_view reason = WhyNotTheUsers(fs::CanonicalFolder(folder), account, true);
        if (!reason.empty()) {
            why = std::string(reason) + ": " + folder.Display();
            return {};
        }
    }
    return Trash();
}

} // namespace vantor
