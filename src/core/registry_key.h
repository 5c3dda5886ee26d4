#pragma once

#include "core/registry.h"

#include <cstdint>
#include <string>

namespace vantor {

// A registry key accessor: a root and a key path, nothing held open between calls.
class CRegistryKey {
public:
    // Values longer than this are refused by WriteString and not returned by ReadString.
    static constexpr std::size_t kMaxValueBytes = 254;

    explicit CRegistryKey(IRegistry& registry);

    // 1 for the four predefined roots; anything else is refused with 0.
    int SetRoot(std::uint32_t root);
    int SetRoot(RegistryRoot root) { return SetRoot(static_cast<std::uint32_t>(root)); }
    // Opens (or with `create` creates) the key and remembers its path: 1, or 0.
    // An empty path clears the remembered path and returns 1.
    int OpenKey(const std::string& path, int create);
    int CreateKey(const std::string& path);
    // A string value of the remembered key, or `fallback`.
    std::string ReadString(const std::string& name, const std::string& fallback);
    // Stores a string value in the remembered key, which must exist: 1, or 0.
    int WriteString(const std::string& name, const std::string& value);
    void Reset();

    RegistryRoot Root() const { return m_root; }
    const std::string& Path() const { return m_path; }

private:
    IRegistry& m_registry;
    RegistryRoot m_root = RegistryRoot::CurrentUser;
    std::string m_path;
};

} // namespace vantor
