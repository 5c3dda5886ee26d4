#include "platform/linux/desktop_entries.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "common/native_path.h"
#include "common/program_folder.h"
#include "core/charsets.h"

namespace vantor::desktop {

namespace {

// The group of mimeapps.list that names the default application of each type.
constexpr std::string_view kDefaultApplications = "[Default Applications]";

// A string value of a desktop entry: backslashes and line breaks escaped.
std::string escapedValue(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

std::string entryFile(const std::string& key, std::string_view suffix = {})
{
    return "vantor-" + key + std::string(suffix) + ".desktop";
}

bool writeEntry(const NativePath& folder, const std::string& file, const Entry& entry, unsigned mode)
{
    return WriteFileAtomic(folder / file, EntryText(entry), mode);
}

} // namespace

std::string QuoteExec(std::string_view argument)
{
    // The argument is quoted even when it needs no quoting, so a path with spaces stays one
    // argument: /opt/a b/50% becomes "/opt/a b/50%%".
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        // A single percent sign starts a field code such as %u in an Exec line; doubling it keeps
        // it literal.
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

std::string ProgramCommand(const NativePath& program)
{
    const std::string quoted = QuoteExec(program.Bytes());
    return ReadFileMagic(program) == FileMagic::WindowsProgram ? "wine " + quoted : quoted;
}

std::string EntryText(const Entry& e)
{
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escapedValue(e.name) + "\n";
    // A comment that says no more than the name is left out.
    if (!e.comment.empty() && e.comment != e.name)
        text += "Comment=" + escapedValue(e.comment) + "\n";
    // The command is escaped a second time, on top of QuoteExec: a dollar sign quoted as \$ is
    // stored as \\$. Readers undo the string escapes first and the quoting after that, so both
    // layers are needed.
    text += "Exec=" + escapedValue(e.exec) + "\n";
    if (!e.path.empty())
        text += "Path=" + escapedValue(e.path) + "\n";
    if (!e.mimeTypes.empty())
        text += "MimeType=" + e.mimeTypes + "\n";
    // Keeps the entry out of the menus while it can still serve as a handler.
    if (e.noDisplay)
        text += "NoDisplay=true\n";
    text += "Terminal=false\n";
    return text;
}

const std::vector<std::string>& WebTypes()
{
    // Built once and shared by reference. The handler's MimeType line and the defaults in
    // mimeapps.list both come from this list, so they name the same types.
    static const std::vector<std::string> types = {
        "x-scheme-handler/http", "x-scheme-handler/https", "text/html", "multipart/related", "application/x-mswinurl"};
    return types;
}

std::string WithDefaultApplications(
    std::string_view mimeapps, const std::string& desktopFile, const std::vector<std::string>& types)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < mimeapps.size();) {
        std::size_t end = mimeapps.find('\n', at);
        if (end == std::string_view::npos)
            end = mimeapps.size();
        lines.emplace_back(mimeapps.substr(at, end - at));
        at = end + 1;
    }
    std::string defaults;
    for (const std::string& type : types)
        defaults += type + "=" + desktopFile + "\n";
    std::string out;
    bool inDefaults = false;
    bool written = false;
    for (const std::string& line : lines) {
        if (line.starts_with("[")) {
            if (inDefaults && !written) {
                out += defaults;
                written = true;
            }
            inDefaults = line == kDefaultApplications;
        } else if (inDefaults) {
            // The old defaults of these types go; the new ones follow the section's other lines.
            const std::size_t eq = line.find('=');
            bool ours = false;
            for (const std::string& type : types)
                ours = ours || (eq != std::string::npos && line.substr(0, eq) == type);
            if (ours)
                continue;
        }
        out += line + "\n";
    }
    if (inDefaults && !written) {
        out += defaults;
        written = true;
    }
    if (!written) {
        if (!out.empty() && !out.ends_with("\n\n"))
            out += "\n";
        out += std::string(kDefaultApplications) + "\n" + defaults;
    }
    return out;
}

bool WriteShortcuts(const XdgFolders& xdg, const ShortcutSet& set)
{
    const std::string& folder = set.folder.Bytes();
    const Entry program {GbkToUtf8(set.name), GbkToUtf8(set.name), ProgramCommand(set.program), folder};
    const Entry uninstall {GbkToUtf8(set.name) + " - " + "卸载", "卸载", ProgramCommand(set.uninstaller), folder};
    const NativePath applications = xdg.dataHome / "applications/";
    const NativePath desktopFolder = xdg.Desktop();
    CreateFolderPath(applications);
    CreateFolderPath(desktopFolder);
    // A launcher on the desktop is trusted only when it may be run.
    const bool onDesktop = writeEntry(desktopFolder, entryFile(set.key), program, 0755);
    const bool inMenu = writeEntry(applications, entryFile(set.key), program, 0644);
    const bool uninstaller = writeEntry(applications, entryFile(set.key, "-uninstall"), uninstall, 0644);
    return onDesktop && inMenu && uninstaller;
}

bool WriteWebBrowser(const XdgFolders& xdg, const std::string& key, const std::string& name, const NativePath& program)
{
    std::string types;
    for (const std::string& type : WebTypes())
        types += type + ";";
    const std::string& native = program.Bytes();
    Entry handler {GbkToUtf8(name), GbkToUtf8(name), ProgramCommand(program) + " %u",
        native.substr(0, native.rfind('/') + 1), types, true};
    const NativePath applications = xdg.dataHome / "applications/";
    CreateFolderPath(applications);
    const std::string file = entryFile(key, "-browser");
    if (!writeEntry(applications, file, handler, 0644))
        return false;
    CreateFolderPath(xdg.configHome);
    // The user's other defaults stay: a list that exists but cannot be read is
    // not written over.
    std::string mimeapps;
    const NativePath list = xdg.configHome / "mimeapps.list";
    if (!ReadFileBytes(list, mimeapps) && fs::KindOf(list) == fs::EntryKind::File)
        return false;
    return WriteFileAtomic(list, WithDefaultApplications(mimeapps, file, WebTypes()));
}

bool WriteAutostart(const XdgFolders& xdg, const std::string& key, const std::string& name, const NativePath& program)
{
    const std::string& native = program.Bytes();
    const Entry entry {
        GbkToUtf8(name), GbkToUtf8(name), ProgramCommand(program), native.substr(0, native.rfind('/') + 1)};
    CreateFolderPath(xdg.configHome / "autostart/");
    return writeEntry(xdg.configHome / "autostart/", entryFile(key), entry, 0644);
}

} // namespace vantor::desktop
