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

    // True (1) for the four predefined roots; anything else is refused with
    // false (0) and the root is unchanged.
    [[nodiscard]] bool SetRoot(std::uint32_t root);
    // A predefined root is always taken.
    void SetRoot(RegistryRoot root) { m_root = root; }
    // Opens (or with `create` creates) the key and remembers its path: true
    // (1), or false (0). An empty path clears the remembered path: true.
    [[nodiscard]] bool OpenKey(const std::string& path, int create);
    [[nodiscard]] bool CreateKey(const std::string& path);
    // A string value of the remembered key, or `fallback`.
    std::string ReadString(const std::string& name, const std::string& fallback);
    // Stores a string value in the remembered key, which must exist: true
    // (1), or false (0).
    [[nodiscard]] bool WriteString(const std::string& name, const std::string& value);
    void Reset();

    RegistryRoot Root() const { return m_root; }
    const std::string& Path() const { return m_path; }

private:
    IRegistry& m_registry;
    RegistryRoot m_root = RegistryRoot::CurrentUser;
    std::string m_path;
};

} // namespace vantor
