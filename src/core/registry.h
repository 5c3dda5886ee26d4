#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantor {

// The four predefined roots, with the handle values the system gives them.
enum class RegistryRoot : std::uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
};

// Returns the root for a handle value, or nothing when it is not predefined.
std::optional<RegistryRoot> PredefinedRoot(std::uint32_t handle);
const char* RootName(RegistryRoot root);

enum class RegistryValueType : std::uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

struct RegistryValue {
    RegistryValueType type = RegistryValueType::String;
    std::string data; // a string's bytes without the terminating zero, else the raw bytes
    bool operator==(const RegistryValue&) const = default;
};

// The platform's registry: keys are paths below a root, compared without regard
// to ASCII case; creating a key creates its parents.
class IRegistry {
public:
    virtual ~IRegistry() = default;
    [[nodiscard]] virtual bool CreateKey(RegistryRoot root, const std::string& path) = 0;
    virtual bool KeyExists(RegistryRoot root, const std::string& path) = 0;
    virtual std::optional<RegistryValue> QueryValue(RegistryRoot root, const std::string& path, const std::string& name)
        = 0;
    // The key must exist.
    [[nodiscard]] virtual bool SetValue(
        RegistryRoot root, const std::string& path, const std::string& name, const RegistryValue& value)
        = 0;
    // Several values of one existing key, in one write where the store can
    // (then all or none); by default one by one, in order.
    [[nodiscard]] virtual bool SetValues(
        RegistryRoot root, const std::string& path, const std::vector<std::pair<std::string, RegistryValue>>& values)
    {
        for (const auto& [name, value] : values)
            if (!SetValue(root, path, name, value))
                return false;
        return true;
    }
};

} // namespace vantor
