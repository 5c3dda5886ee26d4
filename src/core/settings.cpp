#include "core/settings.h"

#include "common/file_io.h"
#include "core/section_file.h"

#include <charconv>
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

std::int64_t Settings::GetNumber(const SettingKey& key) const
{
    const auto number = [](std::string_view text) -> std::int64_t {
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        return ec == std::errc() && end == text.data() + text.size() ? n : 0;
    };
    const std::int64_t n = number(Get(key));
    return n > 0 ? n : number(key.defaultValue);
}

std::int64_t Settings::MinReleaseSerial(std::string& warning) const
{
    const std::string text = Get(settings::MinReleaseSerial);
    const std::int64_t n = GetNumber(settings::MinReleaseSerial);
    if (n == 0 && text != "0")
        warning = std::string(settings::MinReleaseSerial.marker) + " \"" + text
            + "\" is not a whole number: no lowest release serial is set";
    return n;
}

TransferLimits Settings::Limits() const
{
    return {static_cast<long>(GetNumber(settings::ConnectTimeout)),
        static_cast<long>(GetNumber(settings::StallTimeout)), GetNumber(settings::TextSizeLimit),
        GetNumber(settings::FileSizeLimit), GetNumber(settings::MinTransferRate)};
}

} // namespace vantor
