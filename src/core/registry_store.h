#pragma once

#include "common/native_path.h"
#include "core/registry.h"

#include <string>
#include <vector>

namespace vantor {

// A registry kept in one text file: a section "[ROOT\key\path]" per key, then
// one line per value, "type<TAB>name<TAB>data" with \\ \t \r \n escaped.
// Every change rewrites the file atomically under an advisory lock, so a crash
// mid-write never loses the store and two processes do not lose each other's
// changes.
class RegistryStore final : public IRegistry {
public:
    explicit RegistryStore(NativePath path) : m_path(std::move(path)) {}

    [[nodiscard]] bool CreateKey(RegistryRoot root, const std::string& path) override;
    bool KeyExists(RegistryRoot root, const std::string& path) override;
    std::optional<RegistryValue> QueryValue(
        RegistryRoot root, const std::string& path, const std::string& name) override;
    [[nodiscard]] bool SetValue(
        RegistryRoot root, const std::string& path, const std::string& name, const RegistryValue& value) override;
    // One load and one write for all of them.
    [[nodiscard]] bool SetValues(RegistryRoot root, const std::string& path,
        const std::vector<std::pair<std::string, RegistryValue>>& values) override;

    const NativePath& FilePath() const { return m_path; }

    struct Value {
        std::string name;
        RegistryValue value;
    };
    struct Key {
        std::string fullPath; // "ROOT\key\path", normalised
        std::vector<Value> values;
    };

private:
    // `readable` (when given) is false when a store is there and cannot be read.
    std::vector<Key> load(bool* readable = nullptr) const;
    [[nodiscard]] bool save(const std::vector<Key>& keys) const;

    NativePath m_path;
};

} // namespace vantor
