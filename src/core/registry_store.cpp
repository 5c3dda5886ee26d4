/*
 * Keeps a whole registry in one text file and reads it anew whenever its contents are needed, so
 * nothing is cached between calls. A change makes the parent folders, takes the lock, loads all
 * keys, edits them in memory and writes them all back; queries load without the lock, which works
 * because the file is replaced atomically. Keys are found by full path, so a caller's path is
 * normalised before it is compared. Text is escaped on the way out and unescaped on the way in,
 * which leaves tabs and line ends free to act as separators.
 */
#include "core/registry_store.h"

#include "common/file_io.h"
#include "common/file_system.h"
#include "core/section_file.h"

#include <algorithm>
#include <cstdlib>

namespace vantor {

std::optional<RegistryRoot> PredefinedRoot(std::uint32_t handle)
{
    // The cast is defined for every 32-bit value because the enum has a fixed underlying type;
    // other handles fall out of the switch.
    switch (static_cast<RegistryRoot>(handle)) {
    case RegistryRoot::ClassesRoot:
    case RegistryRoot::CurrentUser:
    case RegistryRoot::LocalMachine:
    case RegistryRoot::Users: return static_cast<RegistryRoot>(handle);
    }
    return std::nullopt;
}

// These names begin the section headers in the file, so changing one would cut off the keys
// already stored under it.
const char* RootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users: return "HKEY_USERS";
    }
    return "";
}

namespace {

// "ROOT\a\b" with separators unified and no empty components.
std::string fullKeyPath(RegistryRoot root, const std::string& path)
{
    // An empty path gives the bare root name, and "\Software//X\" under CurrentUser gives
    // "HKEY_CURRENT_USER\Software\X".
    std::string full = RootName(root);
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && (path[i] == '\\' || path[i] == '/'))
            ++i;
        std::size_t end = i;
        while (end < path.size() && path[end] != '\\' && path[end] != '/')
            ++end;
        if (end > i) {
            full.push_back('\\');
            full.append(path, i, end - i);
        }
        i = end;
    }
    return full;
}

// The backslash is escaped too, or a stored backslash followed by "t" would come back as a tab.
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\0': out += "\\0"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the end of the text is kept; before a character not listed below it
        // is dropped, which also turns a doubled one back into one.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        switch (text[++i]) {
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        case '0': out.push_back('\0'); break;
        default: out.push_back(text[i]);
        }
    }
    return out;
}

using Key = RegistryStore::Key;

// The pointer aims into the vector and may be invalid once a key is added.
Key* findKey(std::vector<Key>& keys, const std::string& fullPath)
{
    for (auto& key : keys)
        if (GbkEqualsNoCase(key.fullPath, fullPath))
            return &key;
    return nullptr;
}

void makeParentFolders(const NativePath& file)
{
    const std::string& filePath = file.Bytes();
    // Starts at 1 to pass over a leading slash: "/a/b/store" makes "/a", then "/a/b".
    for (std::size_t i = 1; i < filePath.size(); ++i)
        if (filePath[i] == '/')
            (void)fs::MakeFolder(NativePath(filePath.substr(0, i)), 0700); // the store's write says when one is missing
}

} // namespace

// `readable` is written only when loading fails, so callers set it to true first; without it an
// unreadable store looks empty.
std::vector<Key> RegistryStore::load(bool* readable) const
{
    std::vector<Key> keys;
    CTextReader reader;
    if (reader.LoadFile(m_path, {}) != FileLoad::Loaded) {
        // No store yet is an empty one; one that is there and cannot be
        // read must not be written over (its keys would be lost).
        if (readable != nullptr)
            *readable = fs::KindOfLink(m_path) == fs::EntryKind::Missing;
        return keys;
    }
    std::string line;
    while (reader.ReadRawLine(line) == TextRead::Read) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            keys.push_back({unescape(std::string_view(line).substr(1, line.size() - 2)), {}});
            continue;
        }
        // Tabs inside a name are escaped, so the first two tabs end the type and the name, and the
        // rest is data.
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (keys.empty() || tab2 == std::string::npos)
            continue; // not a value line: ignored
        const int type = std::atoi(line.substr(0, tab1).c_str());
        keys.back().values.push_back({unescape(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1)),
            {static_cast<RegistryValueType>(type), unescape(std::string_view(line).substr(tab2 + 1))}});
    }
    return keys;
}

bool RegistryStore::save(const std::vector<Key>& keys) const
{
    std::string text;
    for (const auto& key : keys) {
        text += '[' + escape(key.fullPath) + "]\n";
        for (const auto& v : key.values)
            text += std::to_string(static_cast<std::uint32_t>(v.value.type)) + '\t' + escape(v.name) + '\t'
                + escape(v.value.data) + '\n';
    }
    // Every writer holds the store's lock while its temporary file is there:
    // one there now was left by a writer that was killed.
    const std::string& path = m_path.Bytes();
    const std::size_t slash = path.rfind('/');
    const fs::Folder folder = fs::Folder::Open(NativePath(path.substr(0, slash + 1)));
    fs::FolderReader reader(folder);
    std::string name;
    fs::EntryStatus status;
    while (reader.Next(name, status))
        if (status.kind == fs::EntryKind::File && fs::AtomicFileWriter::LeftoverTarget(name) == path.substr(slash + 1))
            (void)folder.Remove(name); // tried again at the next write
    return WriteFileAtomic(m_path, text, 0600);
}

bool RegistryStore::CreateKey(RegistryRoot root, const std::string& path)
{
    // The lock file sits beside the store, so the folders must be there before it can be created.
    makeParentFolders(m_path);
    const fs::FileLock lock(NativePath(m_path.Bytes() + ".lock"));
    bool readable = true;
    std::vector<Key> keys = load(&readable);
    if (!readable)
        return false;
    const std::string full = fullKeyPath(root, path);
    bool changed = false;
    // Every ancestor exists as a key of its own, as in the system's registry.
    for (std::size_t i = 0; i <= full.size(); ++i) {
        // The loop runs up to full.size() so that the whole path is the last prefix:
        // "HKEY_CURRENT_USER\a\b" gives the root, then the key "a" below it, then the full path.
        if (i != full.size() && full[i] != '\\')
            continue;
        const std::string prefix = full.substr(0, i);
        if (findKey(keys, prefix) == nullptr) {
            keys.push_back({prefix, {}});
            changed = true;
        }
    }
    return !changed || save(keys);
}

bool RegistryStore::KeyExists(RegistryRoot root, const std::string& path)
{
    const std::string full = fullKeyPath(root, path);
    // A root exists even when the file has no section for it.
    if (full == RootName(root))
        return true;
    std::vector<Key> keys = load();
    return findKey(keys, full) != nullptr;
}

std::optional<RegistryValue> RegistryStore::QueryValue(
    RegistryRoot root, const std::string& path, const std::string& name)
{
    std::vector<Key> keys = load();
    const Key* key = findKey(keys, fullKeyPath(root, path));
    if (key == nullptr)
        return std::nullopt;
    for (const auto& v : key->values)
        if (GbkEqualsNoCase(v.name, name))
            return v.value;
    return std::nullopt;
}

bool RegistryStore::SetValue(
    RegistryRoot root, const std::string& path, const std::string& name, const RegistryValue& value)
{
    return SetValues(root, path, {{name, value}});
}

bool RegistryStore::SetValues(
    RegistryRoot root, const std::string& path, const std::vector<std::pair<std::string, RegistryValue>>& values)
{
    makeParentFolders(m_path);
    // Held from the load until the save is done, or a change another process made in between would
    // be overwritten.
    const fs::FileLock lock(NativePath(m_path.Bytes() + ".lock"));
    bool readable = true;
    std::vector<Key> keys = load(&readable);
    if (!readable)
        return false;
    const std::string full = fullKeyPath(root, path);
    Key* key = findKey(keys, full);
    if (key == nullptr) {
        // A root needs no earlier CreateKey: its section is added with this write. Another missing
        // key is refused and nothing is written.
        if (full != RootName(root))
            return false;
        keys.push_back({full, {}});
        key = &keys.back();
    }
    for (const auto& entry : values) {
        const std::string& name = entry.first; // (a structured binding cannot be captured by clang 14)
        auto it = std::find_if(key->values.begin(), key->values.end(),
            [&](const RegistryStore::Value& v) { return GbkEqualsNoCase(v.name, name); });
        // An existing value keeps its place and the spelling of its name; a name given twice ends
        // with the later value.
        if (it != key->values.end())
            it->value = entry.second;
        else
            key->values.push_back({name, entry.second});
    }
    return save(keys);
}

} // namespace vantor
