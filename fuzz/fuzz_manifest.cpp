// The launcher's manifest reader over a hostile reply: every entry it accepts
// names a path inside the installation.
#include "common/zip_extract.h"
#include "launcher/manifest_reader.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vantor::CManifestReader reader;
    reader.SetText(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    if (reader.SkipToPrefix("[FILE_LIST_BEGIN]", line) != 0)
        return 0;
    while (reader.NextEntryLine(line) == 0 && line != "[FILE_LIST_END]") {
        const auto entry = vantor::ParseEntryLine(line);
        if (!entry)
            continue;
        if (!vantor::IsSafeRelativePath(entry->path) || entry->digest.size() > 51 || entry->path.size() > 255
            || entry->url.size() > 255)
            __builtin_trap();
    }
    return 0;
}
