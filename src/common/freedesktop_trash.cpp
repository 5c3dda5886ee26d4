#include "common/freedesktop_trash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace vantor::fs {

bool MoveToTrash(
    const Folder& folder, const std::string& name, const NativePath& fullPathOf, const NativePath& trashFolderOf)
{
    const std::string& fullPath = fullPathOf.Bytes();
    const std::string& trashFolder = trashFolderOf.Bytes();
    if (!folder.IsOpen() || trashFolder.empty() || trashFolder.front() != '/')
        return false;
    const EntryStatus entry = folder.StatusOf(name);
    if (entry.kind == EntryKind::Missing)
        return false;

    // The home Trash: its folder and parts are made private when missing,
    // and a link in their place is never followed.
    std::string trash = trashFolder;
    if (trash.back() != '/')
        trash += '/';
    Folder home;
    {
        const std::string parentPath = trash.substr(0, trash.rfind('/', trash.size() - 2) + 1);
        const std::string trashName = trash.substr(parentPath.size(), trash.size() - parentPath.size() - 1);
        Folder parent = Folder::Open(NativePath(parentPath));
        if (!parent.IsOpen()) {
            // The data folder itself may be missing in a new account.
            std::string made;
            std::size_t at = 1;
            while ((at = parentPath.find('/', at)) != std::string::npos) {
                made = parentPath.substr(0, at);
                ::mkdir(made.c_str(), 0700);
                ++at;
            }
            parent = Folder::Open(NativePath(parentPath));
        }
        if (parent.IsOpen()) {
            (void)parent.MakeFolder(trashName, 0700); // opened and checked below
            home = parent.OpenChild(trashName);
        }
    }
    // The home Trash unusable (a link, a file, no room to make it): nothing
    // is moved anywhere else instead.
    const EntryStatus homeStatus = home.Status();
    if (!home.IsOpen() || homeStatus.owner != ::geteuid() || homeStatus.kind != EntryKind::Folder)
        return false;
    Folder top;
    const Folder* chosen = &home;
    if (homeStatus.device != entry.device) {
        // Another file system: the .Trash-UID folder at its top.
        std::string topPath = fullPath.substr(0, fullPath.rfind('/') + 1);
        for (;;) {
            if (topPath.size() <= 1)
                break;
            const std::string up = topPath.substr(0, topPath.rfind('/', topPath.size() - 2) + 1);
            struct stat st {};
            if (::stat(up.c_str(), &st) != 0 || st.st_dev != entry.device)
                break;
            topPath = up;
        }
        Folder topFolder = Folder::Open(NativePath(topPath));
        if (!topFolder.IsOpen() || topFolder.Status().device != entry.device)
            return false;
        const std::string own = ".Trash-" + std::to_string(::geteuid());
        (void)topFolder.MakeFolder(own, 0700); // opened and checked below
        top = topFolder.OpenChild(own);
        const EntryStatus ts = top.Status();
        if (!top.IsOpen() || ts.owner != ::geteuid() || (ts.mode & 077) != 0 || ts.device != entry.device)
            return false;
        chosen = &top;
    }
    (void)chosen->MakeFolder("files", 0700); // opened and checked below
    (void)chosen->MakeFolder("info", 0700);
    const Folder files = chosen->OpenChild("files");
    const Folder info = chosen->OpenChild("info");
    if (!files.IsOpen() || !info.IsOpen() || files.Status().device != entry.device)
        return false;

    // The path as the Trash keeps it: percent-encoded bytes, '/' as it is.
    std::string encoded;
    for (unsigned char c : fullPath) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string infoText = "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";

    // The name in the Trash is reserved by its .trashinfo, made exclusively.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string trashName = name;
        if (attempt > 1) {
            // Long names are cut so that the suffix and ".trashinfo" still fit.
            if (trashName.size() > 200)
                trashName.resize(200);
            trashName += "." + std::to_string(attempt);
        }
        if (trashName.size() + 10 > NAME_MAX)
            trashName = trashName.substr(0, NAME_MAX - 20) + "." + RandomNameSuffix();
        const std::string infoName = trashName + ".trashinfo";
        NewFile record;
        if (!record.Create(info, infoName, 0600)) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (!record.Write(infoText.data(), infoText.size()) || !record.Finish()) {
            (void)info.Remove(infoName); // an info file left names no file: the Trash ignores it
            return false;
        }
        if (folder.MoveTo(name, files, trashName))
            return true;
        const int why = errno;
        (void)info.Remove(infoName); // an info file left names no file: the Trash ignores it
        if (why != EEXIST)
            return false;
    }
    return false;
}

} // namespace vantor::fs
