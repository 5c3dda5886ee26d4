#include "platform/linux/system_settings.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/native_path.h"
#include "common/program_folder.h"

namespace vantor::linux_settings {

namespace {

bool writeDropIn(const NativePath& file, int seconds)
{
    CreateFolderPath(file);
    const std::string text = "# Written by Vantor's fast shutdown setting; removed when it is restored.\n"
                             "[Manager]\nDefaultTimeoutStopSec="
        + std::to_string(seconds) + "s\n";
    return WriteFileAtomic(file, text, 0644);
}

} // namespace

bool ShutdownDropIns::MakeFast(int userSeconds, int systemSeconds) const
{
    const bool user = writeDropIn(UserFile(), userSeconds);
    // The system's manager: only where this user may write (as root, or in a
    // configuration root of its own).
    writeDropIn(SystemFile(), systemSeconds);
    return user;
}

void ShutdownDropIns::Restore() const
{
    // Either may be missing (never made, or not this user's to write).
    (void)fs::RemoveFile(UserFile());
    (void)fs::RemoveFile(SystemFile());
}

std::string EmptyRecentlyUsed()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xbel version=\"1.0\"\n"
           "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
           "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
           ">\n"
           "</xbel>\n";
}

bool ClearRecentlyUsed(const NativePath& dataHome)
{
    // A link in its place (often to /dev/null, to keep no list at all) is
    // the user's choice: left as it is. A new list is the user's alone.
    const NativePath file = dataHome / "recently-used.xbel";
    const fs::EntryKind kind = fs::KindOfLink(file);
    if (kind == fs::EntryKind::Link)
        return true;
    CreateFolderPath(dataHome);
    const int existing = kind == fs::EntryKind::File ? fs::PermissionsOf(file) : -1;
    fs::AtomicFileWriter writer(file, existing >= 0 ? static_cast<unsigned>(existing) & 0777 : 0600);
    const std::string text = EmptyRecentlyUsed();
    return writer.Write(text.data(), text.size()) && writer.Commit();
}

} // namespace vantor::linux_settings
