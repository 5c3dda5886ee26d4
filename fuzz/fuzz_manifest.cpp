// The launcher's manifest reader over a hostile reply: every entry it accepts
// names a path inside the installation.
#include "common/zip_extract.h"
#include "launcher/manifest_reader.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The very function the launcher reads its manifest with.
    const vantor::ManifestFiles files
        = vantor::ReadManifestFiles(std::string(reinterpret_cast<const char*>(data), size));
    for (const vantor::ManifestEntry& entry : files.entries) {
        if (!vantor::IsSafeRelativePath(entry.path) || entry.digest.size() > 51 || entry.path.size() > 255
            || entry.url.size() > 255 || entry.length < -1)
            __builtin_trap();
    }
    return 0;
}
