#include "core/settings.h"

#include "common/file_io.h"
#include "core/section_file.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace vantor {

namespace {

// A whole number written plainly (digits only), or 0.
std::int64_t plainNumber(std::string_view text)
{
    std::int64_t n = 0;
    // from_chars also reads a minus sign, so "-5" gives -5 and callers must rule out negatives;
    // "12x" stops before the end and gives 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

// A whole number above 0, or the key's default.
std::int64_t number(CSectionFile& file, const SettingKey<std::int64_t>& key)
{
    const std::int64_t n = plainNumber(file.GetValue(key.marker));
    return n > 0 ? n : key.defaultValue;
}

} // namespace

Settings Settings::ForInstallation(const InstallFolder& folder)
{
    if (const char* path = std::getenv(kPathVariable); path != nullptr && *path != '\0')
        return Read(NativePath(path));
    return Read(folder.File(kFileName));
}

Settings Settings::Read(const NativePath& path)
{
    CSectionFile file;
    (void)file.Load(path); // no settings file: every key takes its default
    Settings s;
    s.updateServer = file.Get(settings::UpdateServer);
    s.website = file.Get(settings::Website);
    s.gameSite = file.Get(settings::GameSite);
    s.directorySite = file.Get(settings::DirectorySite);
    s.shoppingSite = file.Get(settings::ShoppingSite);
    s.pictureSite = file.Get(settings::PictureSite);
    s.setupService = file.Get(settings::SetupService);
    s.playPageHost = file.Get(settings::PlayPageHost);
    s.cleanerPageHost = file.Get(settings::CleanerPageHost);
    s.portalAMarker = file.Get(settings::PortalAMarker);
    s.portalBMarker = file.Get(settings::PortalBMarker);
    s.portalCMarker = file.Get(settings::PortalCMarker);
    s.portalDMarker = file.Get(settings::PortalDMarker);
    s.portalAFileServer = file.Get(settings::PortalAFileServer);
    s.portalDFileServer = file.Get(settings::PortalDFileServer);
    s.catalogueKey = file.Get(settings::CatalogueKey);
    s.extraListKey = file.Get(settings::ExtraListKey);
    s.limits.connectTimeoutSeconds = static_cast<long>(number(file, settings::ConnectTimeout));
    s.limits.stallTimeoutSeconds = static_cast<long>(number(file, settings::StallTimeout));
    s.limits.maxTextBytes = number(file, settings::TextSizeLimit);
    s.limits.maxFileBytes = number(file, settings::FileSizeLimit);
    s.limits.minBytesPerSecond = number(file, settings::MinTransferRate);
    s.limits.runSeconds = static_cast<long>(number(file, settings::UpdateTimeLimit));
    s.updatePublicKey = file.Get(settings::UpdatePublicKey);

    std::string serial = file.GetValue(settings::MinReleaseSerial.marker);
    if (serial.empty())
        serial = std::to_string(settings::MinReleaseSerial.defaultValue);
    s.minReleaseSerial = std::max<std::int64_t>(plainNumber(serial), 0);
    if (s.minReleaseSerial == 0 && serial != "0")
        s.minReleaseSerialWarning = std::string(settings::MinReleaseSerial.marker) + " \"" + serial
            + "\" is not a whole number: no lowest release serial is set";
    return s;
}

} // namespace vantor
