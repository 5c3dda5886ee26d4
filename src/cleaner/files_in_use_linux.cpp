#include "cleaner/files_in_use.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace vantor {

namespace {

struct FolderCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using FolderList = std::unique_ptr<DIR, FolderCloser>;

bool allDigits(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

} // namespace

FilesInUse FilesInUse::Read(const std::string& processFolder)
{
    FilesInUse inUse;
    const FolderList processes(::opendir(processFolder.c_str()));
    if (!processes)
        return inUse;
    while (const dirent* process = ::readdir(processes.get())) {
        if (!allDigits(process->d_name))
            continue;
        // Processes of other users are closed to us (unless we are root) and
        // one may end while it is read: what cannot be read holds nothing.
        const int fds = ::open(
            (processFolder + process->d_name + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fds < 0)
            continue;
        const FolderList list(::fdopendir(fds));
        if (!list) {
            ::close(fds);
            continue;
        }
        while (const dirent* fd = ::readdir(list.get())) {
            if (!allDigits(fd->d_name))
                continue;
            // The descriptor's entry leads to the open file itself, also one
            // deleted or renamed since it was opened; fstatat follows it
            // without opening anything (a pipe never blocks it).
            struct stat st {};
            if (::fstatat(::dirfd(list.get()), fd->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
                inUse.Add(st.st_dev, st.st_ino);
        }
    }
    return inUse;
}

} // namespace vantor
