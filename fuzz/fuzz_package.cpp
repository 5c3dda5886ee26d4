// A companion package from a hostile server: its table read, then unpacked
// into a folder of its own; nothing may land beside that folder.
#include "companions/package.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantor;
    const std::string& scratch = fuzz::ScratchFolder();
    fuzz::EmptyFolder(scratch);
    const std::string package = scratch + "package.pak";
    const std::string folder = scratch + "programs/";
    std::filesystem::create_directory(folder);
    fuzz::WriteBytes(package, std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<PackageEntry> entries;
    (void)ReadPackageTable(NativePath(package), entries); // any answer will do: what counts is what is written
    for (const PackageEntry& e : entries)
        IsSafeEntryName(e.name);
    (void)UnpackPackage(NativePath(package), NativePath(folder));
    // Only the package and the programs folder, and nothing beside the scratch folder.
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
        if (entry.path().filename() != "package.pak" && entry.path().filename() != "programs") {
            std::fprintf(stderr, "written beside the programs folder: %s\n", entry.path().c_str());
            std::abort();
        }
    fuzz::RequireNothingBeside(scratch);
    return 0;
}
