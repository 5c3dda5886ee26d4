#include "core/settings.h"

#include "common/file_io.h"
#include "core/section_file.h"

#include <algorithm>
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
    (void)file.Load(m_path); // no settings file: every key takes its default
    std::string value = file.GetValue(key.marker);
    return value.empty() ? std::string(key.defaultValue) : value;
}

namespace {

// A whole number written plainly (digits only), or 0.
std::int64_t plainNumber(std::string_view text)
{
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

} // namespace

std::int64_t Settings::GetNumber(const SettingKey& key) const
{
    const std::int64_t n = plainNumber(Get(key));
    return n > 0 ? n : plainNumber(key.defaultValue);
}

std::int64_t Settings::MinReleaseSerial(std::string& warning) const
{
    const std::string text = Get(settings::MinReleaseSerial);
    const std::int64_t n = std::max<std::int64_t>(plainNumber(text), 0);
    if (n == 0 && text != "0")
        warning = std::string(settings::MinReleaseSerial.marker) + " \"" + text
            + "\" is not a whole number: no lowest release serial is set";
    return n;
}

TransferLimits Settings::Limits() const
{
    return {static_cast<long>(GetNumber(settings::ConnectTimeout)),
        static_cast<long>(GetNumber(settings::StallTimeout)), GetNumber(settings::TextSizeLimit),
        GetNumber(settings::FileSizeLimit), GetNumber(settings::MinTransferRate),
        static_cast<long>(GetNumber(settings::UpdateTimeLimit))};
}

} // namespace vantor
