/*
 * Binds a registry root and a key path together and passes reads and writes of string values to
 * the registry under both. Opening a key keeps nothing but its path, and a refused root or key
 * leaves the earlier selection in force, so callers check the result before they read or write.
 */
#include "core/registry_key.h"

namespace vantor {

CRegistryKey::CRegistryKey(IRegistry& registry) : m_registry(registry) {}

bool CRegistryKey::SetRoot(std::uint32_t root)
{
    const auto predefined = PredefinedRoot(root);
    if (!predefined)
        return false;
    m_root = *predefined;
    return true;
}

bool CRegistryKey::OpenKey(const std::string& path, int create)
{
    // The registry is not asked here: later reads and writes address the root itself.
    if (path.empty()) {
        m_path.clear();
        return true;
    }
    const bool ok = create != 0 ? m_registry.CreateKey(m_root, path) : m_registry.KeyExists(m_root, path);
    if (!ok)
        return false;
    m_path = path;
    return true;
}

bool CRegistryKey::CreateKey(const std::string& path) { return OpenKey(path, 1); }

std::string CRegistryKey::ReadString(const std::string& name, const std::string& fallback)
{
    const auto value = m_registry.QueryValue(m_root, m_path, name);
    if (!value || (value->type != RegistryValueType::String && value->type != RegistryValueType::ExpandString))
        return fallback;
    // The value and its terminating zero must fit the 255-byte buffer.
    const std::string& data = value->data;
    // Measured after the cut at the first zero byte: 254 bytes are returned, 255 give the
    // fallback.
    const std::string text = data.substr(0, data.find('\0'));
    if (text.size() > kMaxValueBytes)
        return fallback;
    return text;
}

bool CRegistryKey::WriteString(const std::string& name, const std::string& value)
{
    if (value.size() > kMaxValueBytes)
        return false;
    if (!m_registry.KeyExists(m_root, m_path))
        return false;
    return m_registry.SetValue(m_root, m_path, name, {RegistryValueType::String, value});
}

void CRegistryKey::Reset()
{
    m_path.clear();
    m_root = RegistryRoot::CurrentUser;
}

} // namespace vantor
