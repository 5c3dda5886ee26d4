#pragma once

#include "common/xdg_folders.h"
#include "core/platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantor::desktop {

// The fields of one desktop entry (UTF-8) of type Application.
struct Entry {
    std::string name;
    std::string comment;
    std::string exec; // the command line, already quoted (QuoteExec)
    std::string path; // the working folder, native
    std::string mimeTypes {}; // "a;b;" or empty
    bool noDisplay = false;
};

// One argument of an Exec line, quoted by the desktop entry rules.
std::string QuoteExec(std::string_view argument);
// The Exec command of a program (native path): the program itself, or
// through wine for a Windows program.
std::string ProgramCommand(const std::string& nativeProgram);
// The text of a desktop entry file.
std::string EntryText(const Entry& entry);

// The media types a web browser is made the default handler of.
const std::vector<std::string>& WebTypes();
// A mimeapps.list text with `desktopFile` as the default application of
// each of `types`; every other line is kept.
std::string WithDefaultApplications(
    std::string_view mimeapps, const std::string& desktopFile, const std::vector<std::string>& types);

// The launchers: KEY on the desktop and in the applications folder, and
// KEY-uninstall in the applications folder ("vantor-" before each name).
[[nodiscard]] bool WriteShortcuts(const XdgFolders& xdg, const ShortcutSet& set);
// A handler entry for the browser and the defaults of mimeapps.list.
[[nodiscard]] bool WriteWebBrowser(
    const XdgFolders& xdg, const std::string& key, const std::string& name, const std::string& program);
// An autostart entry.
[[nodiscard]] bool WriteAutostart(
    const XdgFolders& xdg, const std::string& key, const std::string& name, const std::string& program);

} // namespace vantor::desktop
