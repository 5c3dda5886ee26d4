#pragma once

#include "common/native_path.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace vantor {

// A path in a test's messages: its bytes, escaped where they are no text.
inline std::ostream& operator<<(std::ostream& out, const NativePath& path) { return out << EscapedName(path.Bytes()); }

} // namespace vantor

namespace vantor::test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Native path ending with '/'.
    const std::string& Path() const { return m_path; }
    NativePath Native() const { return NativePath(m_path); }
    NativePath operator/(std::string_view name) const { return NativePath(m_path + std::string(name)); }

private:
    std::string m_path;
};

// Makes a folder the current one for the scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder);
    explicit ScopedCurrentFolder(const NativePath& folder) : ScopedCurrentFolder(folder.Bytes()) {}
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::string m_previous;
};

// Calls `hook` (with the folder's handle) in place of every sync of a whole
// file system for the scope, so a test sees what is on disk at that moment.
class ScopedSyncHook {
public:
    explicit ScopedSyncHook(std::function<bool(int handle)> hook);
    ~ScopedSyncHook();
    ScopedSyncHook(const ScopedSyncHook&) = delete;
    ScopedSyncHook& operator=(const ScopedSyncHook&) = delete;
};

// Counts the opens of one file by any process, from the watch's making on:
// the system tells of each (inotify). Each open is told apart from the next
// by its close, so none is merged with another.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& nativePath);
    explicit OpenWatch(const NativePath& path) : OpenWatch(path.Bytes()) {}
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The opens told so far.
    int Opens();

private:
    int m_handle = -1;
    int m_opens = 0;
};

// Sets an environment variable for the scope, restoring the previous value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ScopedEnv(const char* name, const NativePath& value) : ScopedEnv(name, value.Bytes()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

void WriteFile(const std::string& nativePath, std::string_view bytes);
inline void WriteFile(const NativePath& path, std::string_view bytes) { WriteFile(path.Bytes(), bytes); }
// Makes a folder (and those above it) and returns its path: a home set in
// HOME counts only when it exists.
std::string MadeFolder(const std::string& nativePath);
inline std::string MadeFolder(const NativePath& path) { return MadeFolder(path.Bytes()); }
std::string ReadFile(const std::string& nativePath);
inline std::string ReadFile(const NativePath& path) { return ReadFile(path.Bytes()); }
bool IsDirectory(const std::string& nativePath);
inline bool IsDirectory(const NativePath& path) { return IsDirectory(path.Bytes()); }
bool Exists(const std::string& nativePath);
inline bool Exists(const NativePath& path) { return Exists(path.Bytes()); }
// Runs `body` as a user who is not root, so a file's permission bits hold
// for it: as root, in a child process that gives `folder` and everything in
// it to the user "nobody" (uid 65534) and becomes that user, the folder
// given back afterwards; as anyone else, right here. True when the body
// returned true (a body in a child reports its failures on standard error).
bool AsUnprivilegedUser(const std::string& folder, const std::function<bool()>& body);
inline bool AsUnprivilegedUser(const NativePath& folder, const std::function<bool()>& body)
{
    return AsUnprivilegedUser(folder.Bytes(), body);
}

// The threads of this process that carry `name` (as /proc shows them).
int ThreadsNamed(const std::string& name);

// Runs a shell command and returns its standard output.
std::string CommandOutput(const std::string& command);

} // namespace vantor::test
