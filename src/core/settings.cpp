#include "core/settings.h"

#include "common/file_io.h"
#include "core/section_file.h"

#include <cstdlib>

namespace vantor {

Settings Settings::ForInstallation(const InstallFolder& folder)
{
    if (const char* path = std::getenv(kPathVariable); path != nullptr && *path != '\0')
        return Settings(FromNativePath(path));
    return Settings(folder.File(kFileName));
}

std::string Settings::Get(const SettingKey& key) const
{
    CSectionFile file;
    file.Load(m_path);
    std::string value = file.GetValue(key.marker);
    return value.empty() ? std::string(key.defaultValue) : value;
}

} // namespace vantor
