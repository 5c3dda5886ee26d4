/*
 * Addresses registry string values by a remembered root and path, through an IRegistry held by
 * reference, which must outlive the object. SetRoot and OpenKey choose the place, and ReadString
 * and WriteString pass it to the registry afresh on each call. A refused SetRoot or OpenKey leaves
 * the earlier choice standing, and a new root keeps the old path.
 */
#include "core/registry_key.h"

namespace vantor {

CRegistryKey::CRegistryKey(IRegistry& registry) : m_registry(registry) {}

int CRegistryKey::SetRoot(std::uint32_t root)
{
    const auto predefined = PredefinedRoot(root);
    if (!predefined)
        return 0;
    m_root = *predefined;
    return 1;
}

int CRegistryKey::OpenKey(const std::string& path, int create)
{
    if (path.empty()) {
        m_path.clear();
        return 1;
    }
    const bool ok = create != 0 ? m_registry.CreateKey(m_root, path) : m_registry.KeyExists(m_root, path);
    if (!ok)
        return 0;
    m_path = path;
    return 1;
}

int CRegistryKey::CreateKey(const std::string& path) { return OpenKey(path, 1); }

std::string CRegistryKey::ReadString(const std::string& name, const std::string& fallback)
{
    const auto value = m_registry.QueryValue(m_root, m_path, name);
    if (!value || (value->type != RegistryValueType::String && value->type != RegistryValueType::ExpandString))
        return fallback;
    // The value and its terminating zero must fit the 255-byte buffer.
    const std::string& data = value->data;
    // Data may hold a zero with more bytes after it: "ab\0cd" gives "ab". With no zero, find
    // returns npos and substr takes everything.
    const std::string text = data.substr(0, data.find('\0'));
    if (text.size() > kMaxValueBytes)
        return fallback;
    return text;
}

int CRegistryKey::WriteString(const std::string& name, const std::string& value)
{
    if (value.size() > kMaxValueBytes)
        return 0;
    if (!m_registry.KeyExists(m_root, m_path))
        return 0;
    return m_registry.SetValue(m_root, m_path, name, {RegistryValueType::String, value}) ? 1 : 0;
}

void CRegistryKey::Reset()
{
    m_path.clear();
    m_root = RegistryRoot::CurrentUser;
}

} // namespace vantor
