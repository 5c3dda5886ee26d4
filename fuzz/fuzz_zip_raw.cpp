// Any bytes as an archive: extraction fails or writes one file inside its folder.
#include "common/file_io.h"
#include "common/zip_extract.h"
#include "fuzz_support.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantor;
    static const std::string folder = fuzz::ScratchFolder();
    const std::string unpack = folder + "unpack/";
    fuzz::EmptyFolder(folder);
    std::filesystem::create_directory(unpack);
    fuzz::WriteBytes(folder + "in.zip", std::string_view(reinterpret_cast<const char*>(data), size));
    std::string out;
    ExtractFirstEntryTo(folder + "in.zip", unpack, out);
    if (!out.empty())
        fuzz::RequireInside(unpack, ToNativePath(out));
    fuzz::RequireNothingBeside(folder);
    return 0;
}
