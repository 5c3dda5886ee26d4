#pragma once

#include "core/registry.h"

#include "common/native_path.h"

#include <string>
#include <vector>

namespace vantor {

// A mounted volume as the system reports it.
struct Volume {
    NativePath mountPoint; // ending with a separator
    std::string device; // "/dev/sda1", "tmpfs", "server:/share", ...
    std::string fileSystem; // "ext4", "tmpfs", "nfs4", ...
    bool removable = false; // on a block device the system marks removable
};

// A program's entries in the desktop: a launcher on the desktop and in the
// applications menu, and one for its uninstaller beside it (texts GBK).
struct ShortcutSet {
    std::string key; // a short ASCII name the entries' files are named by
    std::string name; // what the user sees
    NativePath folder; // the program's folder, its working folder
    NativePath program;
    NativePath uninstaller;
};

// The operating-system services the program uses, behind one interface; each
// system has its own implementation and tests use fakes.
class IPlatform {
public:
    virtual ~IPlatform() = default;

    virtual IRegistry& Registry() = 0;
    // Opens a web address or a document with the desktop's handler.
    [[nodiscard]] virtual bool OpenUrl(const std::string& url) = 0;
    // Starts a program detached, without waiting for it. The arguments are
    // the program's text (GBK).
    [[nodiscard]] virtual bool StartProgram(
        const NativePath& program, const std::vector<std::string>& args, const NativePath& workingFolder)
        = 0;
    // Shows a file in the desktop's file manager, selected; where that cannot
    // be asked for, opens its folder. The path is the file system's bytes.
    [[nodiscard]] virtual bool ShowInFileManager(const NativePath& path) = 0;
    // Puts a program's launchers on the desktop and in the applications menu.
    [[nodiscard]] virtual bool CreateShortcuts(const ShortcutSet& set) = 0;
    // Makes a program the desktop's handler of web addresses and pages.
    [[nodiscard]] virtual bool SetWebBrowser(const std::string& key, const std::string& name, const NativePath& program)
        = 0;
    // Starts a program at every logon of the user.
    [[nodiscard]] virtual bool StartAtLogon(const std::string& key, const std::string& name, const NativePath& program)
        = 0;
    // Empties the desktop's list of recently used documents.
    [[nodiscard]] virtual bool ClearRecentDocuments() = 0;
    // Starts the desktop's disk tool, when one is installed.
    [[nodiscard]] virtual bool StartDiskTool() = 0;
    // Makes the system end programs quickly at shutdown, or restores its own
    // waiting times.
    [[nodiscard]] virtual bool SetFastShutdown(bool fast) = 0;
    // The mounted volumes, in the system's order.
    virtual std::vector<Volume> MountedVolumes() = 0;
};

// Modal messages the user must acknowledge. Widgets show them in message
// boxes; tests record them, so no test ever blocks on a dialog.
class IPrompter {
public:
    virtual ~IPrompter() = default;
    // A message with only an OK button; text is GBK.
    virtual void ShowMessage(const std::string& text) = 0;
    // A question with Yes and No buttons; true for Yes.
    [[nodiscard]] virtual bool Ask(const std::string& text) = 0;
};

} // namespace vantor
