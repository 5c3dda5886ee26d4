#pragma once

#include "core/platform.h"
#include "core/registry_store.h"

#include <array>
#include <string>
#include <vector>

namespace vantor::test {

// A registry that passes every call to `inner`: a test overrides the calls
// it watches or changes. Several values at once go one by one through
// SetValue, as a store without a write of its own for them does.
class ForwardingRegistry : public IRegistry {
public:
    explicit ForwardingRegistry(IRegistry& inner) : m_inner(inner) {}
    bool CreateKey(RegistryRoot root, const std::string& path) override { return m_inner.CreateKey(root, path); }
    bool KeyExists(RegistryRoot root, const std::string& path) override { return m_inner.KeyExists(root, path); }
    std::optional<RegistryValue> QueryValue(
        RegistryRoot root, const std::string& path, const std::string& name) override
    {
        return m_inner.QueryValue(root, path, name);
    }
    bool SetValue(
        RegistryRoot root, const std::string& path, const std::string& name, const RegistryValue& value) override
    {
        return m_inner.SetValue(root, path, name, value);
    }

protected:
    IRegistry& Inner() { return m_inner; }

private:
    IRegistry& m_inner;
};

// A registry whose reads reach `inner` and whose writes all fail, as a full
// disk or a read-only configuration folder makes them.
class FailingRegistry final : public ForwardingRegistry {
public:
    using ForwardingRegistry::ForwardingRegistry;
    bool CreateKey(RegistryRoot, const std::string&) override { return false; }
    bool SetValue(RegistryRoot, const std::string&, const std::string&, const RegistryValue&) override { return false; }
};

// Records what the program asks of the system instead of doing it.
class RecordingPlatform final : public IPlatform {
public:
    explicit RecordingPlatform(const NativePath& registryFile) : m_registry(registryFile) {}
    explicit RecordingPlatform(const std::string& registryFile) : m_registry(NativePath(registryFile)) {}

    IRegistry& Registry() override { return m_registry; }
    bool OpenUrl(const std::string& url) override
    {
        openedUrls.push_back(url);
        return true;
    }
    bool StartProgram(
        const NativePath& program, const std::vector<std::string>& args, const NativePath& workingFolder) override
    {
        started.push_back({program.Bytes(), args, workingFolder.Bytes()});
        return startSucceeds;
    }
    bool ShowInFileManager(const NativePath& path) override
    {
        shown.push_back(path.Bytes());
        return fileManagerPresent;
    }
    bool CreateShortcuts(const ShortcutSet& set) override
    {
        shortcuts.push_back(set);
        return true;
    }
    bool SetWebBrowser(const std::string& key, const std::string& name, const NativePath& program) override
    {
        browsers.push_back({key, name, program.Bytes()});
        return true;
    }
    bool StartAtLogon(const std::string& key, const std::string& name, const NativePath& program) override
    {
        atLogon.push_back({key, name, program.Bytes()});
        return true;
    }
    bool ClearRecentDocuments() override
    {
        ++recentCleared;
        return recentClearable;
    }
    bool StartDiskTool() override
    {
        ++diskToolStarts;
        return diskToolPresent;
    }
    bool SetFastShutdown(bool fast) override
    {
        fastShutdown.push_back(fast);
        return shutdownSettable;
    }
    std::vector<Volume> MountedVolumes() override { return volumes; }

    // The paths' bytes.
    struct Start {
        std::string program;
        std::vector<std::string> args;
        std::string folder;
    };
    std::vector<std::string> openedUrls;
    std::vector<Start> started;
    bool startSucceeds = true;
    std::vector<std::string> trashed;
    std::vector<std::string> shown;
    int recentCleared = 0;
    bool recentClearable = true; // what ClearRecentDocuments answers
    int diskToolStarts = 0;
    bool diskToolPresent = true;
    bool fileManagerPresent = true;
    std::vector<bool> fastShutdown;
    bool shutdownSettable = true; // what SetFastShutdown answers
    std::vector<ShortcutSet> shortcuts;
    // key, name, program
    std::vector<std::array<std::string, 3>> browsers;
    // The three strings have the same order as in browsers.
    std::vector<std::array<std::string, 3>> atLogon;
    // Handed out as a copy by MountedVolumes; empty until a test fills it.
    std::vector<Volume> volumes;

private:
    RegistryStore m_registry;
};

// Answers every question with the one value in answer, which is no unless a test changes it.
// Messages and questions go to separate lists, so the order between a message and a question is
// not kept.
class RecordingPrompter final : public IPrompter {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool Ask(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answer = false;
};

} // namespace vantor::test
