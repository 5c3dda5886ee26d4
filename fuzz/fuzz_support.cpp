/*
 * Gives the fuzz targets one scratch folder per process, splits their input into parts and aborts
 * when a write lands outside. Targets work in "work/", whose parent holds nothing else, so a stray
 * sibling entry betrays an escape.
 */
#include "fuzz_support.h"

#include "common/file_io.h"
#include "common/zip_extract.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vantor::fuzz {

namespace fs = std::filesystem;

namespace {

std::string g_base;

// Runs at normal exit only: std::abort skips atexit handlers, so a failed check leaves its files
// on disk.
void removeScratch()
{
    std::error_code ec;
    fs::remove_all(g_base, ec);
}

std::string makeScratch()
{
    std::string base = (fs::temp_directory_path() / "vantor-fuzz-XXXXXX").string();
    if (::mkdtemp(base.data()) == nullptr)
        std::abort();
    g_base = base;
    std::atexit(removeScratch);
    // The fuzzed code works in "work/"; its parent must stay as it is.
    fs::create_directory(base + "/work");
    return base + "/work/";
}

} // namespace

const std::string& ScratchFolder()
{
    static const std::string folder = makeScratch();
    return folder;
}

// Compares whole path components after resolving links and "..", so "/t/unpack2/x" does not count
// as inside "/t/unpack".
void RequireInside(const std::string& folder, const std::string& path)
{
    const fs::path a = fs::weakly_canonical(folder);
    const fs::path b = fs::weakly_canonical(path);
    const auto [end, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (end != a.end()) {
        std::fprintf(stderr, "written outside its folder: %s\n", path.c_str());
        std::abort();
    }
}

void RequireNothingBeside(const std::string& folder)
{
    // The folder must end in a slash: "/t/work/" gives "/t/work", then "/t". Without it the
    // listing would be one level too high.
    const fs::path parent = fs::path(folder).parent_path().parent_path();
    for (const auto& entry : fs::directory_iterator(parent))
        if (entry.path().filename() != "work") {
            std::fprintf(stderr, "written outside its folder: %s\n", entry.path().c_str());
            std::abort();
        }
}

// For "a\x01\x02b" this returns "a" and leaves "b". With no separator it returns everything, and
// later calls yield empty parts.
std::string_view TakePart(std::string_view& rest)
{
    const std::size_t at = rest.find("\x01\x02");
    const std::string_view part = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 2);
    return part;
}

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void EmptyFolder(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
}

void ExtractAndCheck(std::string_view archive)
{
    const std::string& folder = ScratchFolder();
    const std::string unpack = folder + "unpack/";
    EmptyFolder(folder);
    fs::create_directory(unpack);
    WriteBytes(folder + "in.zip", archive);
    NativePath out;
    ExtractFirstEntryTo(NativePath(folder + "in.zip"), NativePath(unpack), out);
    // An empty path leaves nothing to locate, but the check for stray siblings still runs.
    if (!out.empty())
        RequireInside(unpack, out.Bytes());
    RequireNothingBeside(folder);
}

} // namespace vantor::fuzz
