// The files a user, a damaged disk or an update leaves in an installation:
// vantor.ini, the main program's keys of data/main.htm, the batch and find
// tools' settings, the registry store and a personal game list. Parts are
// split at "\x01\x02" in that order. The find conditions' content buffers
// (20 MiB) are never made: only the settings are read.
#include "core/registry_store.h"
#include "core/settings.h"
#include "filetools/batch_tool.h"
#include "filetools/find_tool.h"
#include "fuzz_support.h"
#include "games/personal_list.h"
#include "shell/main_config.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantor;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string& scratch = fuzz::ScratchFolder();
    std::filesystem::create_directories(scratch + "data");
    fuzz::WriteBytes(scratch + "vantor.ini", fuzz::TakePart(rest));
    fuzz::WriteBytes(scratch + "data/main.htm", fuzz::TakePart(rest));
    fuzz::WriteBytes(scratch + "data/batpath.ini", fuzz::TakePart(rest));
    fuzz::WriteBytes(scratch + "data/filefind.ini", fuzz::TakePart(rest));
    fuzz::WriteBytes(scratch + "registry.ini", fuzz::TakePart(rest));
    fuzz::WriteBytes(scratch + "data/myfavo.ini", fuzz::TakePart(rest));

    const InstallFolder folder {NativePath(scratch)};
    const Settings settings = Settings::ForInstallation(folder);
    const MainConfig config(settings, folder);
    config.MainPageAddress();
    config.DefaultPageAddress();
    config.CategoryPageWidth();
    config.SearchPageWidth();
    config.HomeItemLines();
    config.CleanerPageAddress();
    config.ReadmeReplacements();

    const BatchSettings batch = ReadBatchSettings(folder.BatchSettings());
    ParseExtensionList(batch.extensions);
    ParseConditionList(batch.mustHave);
    const CFileConditions conditions = LoadConditions(folder.BatchSettings());
    conditions.MatchesConditions("/home/user/photo.jpg");
    NativeRoots(conditions.folders, folder.Root());
    const FindSettings find = ReadFindSettings(folder.FindSettings());
    ParseExtensionList(find.extensions);

    RegistryStore registry(folder.Root() / "registry.ini");
    registry.KeyExists(RegistryRoot::CurrentUser, "Software\\Vantor\\Update");
    registry.QueryValue(RegistryRoot::CurrentUser, "Software\\Vantor\\Update", "serial");
    // A store the bytes make unreadable refuses the write; either way nothing lands beside it.
    (void)registry.SetValue(
        RegistryRoot::CurrentUser, "Software\\Vantor\\Fuzz", "v", RegistryValue {RegistryValueType::String, "x"});

    CPersonalGameList list;
    list.LoadGames(folder.Favourites());
    list.Listing();
    (void)list.MoveToEnd("http://127.0.0.1/game", "name", "category");
    fuzz::RequireNothingBeside(scratch);
    return 0;
}
