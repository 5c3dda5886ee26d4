// The catalogue and the extra lists from hostile files, then searched: the
// input is split into the main catalogue, a scrambled extra list with tags, a
// plain extra list and the search words. The main catalogue is also cut in
// two to four parts side by side, which must give what one pass gives.
#include "fuzz_support.h"
#include "games/catalogue.h"
#include "games/search.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantor;
    static const std::string folder = [] {
        const std::string f = fuzz::ScratchFolder();
        std::filesystem::create_directories(f + "data");
        fuzz::WriteBytes(f + "data/main.htm",
            "[GAME_D_LIST_BEGIN]\r\nv2,data/list_p1.dat\r\nv2,data\\plain.dat\r\n[GAME_D_LIST_END]\r\n");
        return f;
    }();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    fuzz::WriteBytes(folder + "data/gamelist.dat", fuzz::TakePart(rest));
    fuzz::WriteBytes(folder + "data/list_p1.dat", fuzz::TakePart(rest));
    fuzz::WriteBytes(folder + "data/plain.dat", fuzz::TakePart(rest));
    const std::string keyword(fuzz::TakePart(rest));
    const std::string category(fuzz::TakePart(rest));

    const int parts = keyword.empty() ? 2 : 2 + static_cast<unsigned char>(keyword[0]) % 3;

    GameCatalogue catalogue;
    catalogue.Load(InstallFolder(NativePath(folder)), "k3v9q2m7x1p8w4z6", "r5t8y2u6i1o9p3a7s4d0f");
    // Cut in parts side by side, the main catalogue gives what one pass gives.
    CGameList parted;
    CNameCounter partedCategories;
    parted.LoadFile(NativePath(folder + "data/gamelist.dat"), "k3v9q2m7x1p8w4z6", CGameList::Layout::MainCatalogue,
        partedCategories, nullptr, parts);
    CGameList whole;
    CNameCounter wholeCategories;
    whole.LoadFile(NativePath(folder + "data/gamelist.dat"), "k3v9q2m7x1p8w4z6", CGameList::Layout::MainCatalogue,
        wholeCategories, nullptr, 1);
    if (parted.Count() != whole.Count() || partedCategories.Total() != wholeCategories.Total()
        || partedCategories.Size() != wholeCategories.Size())
        __builtin_trap();
    for (int i = 0; i < whole.Count(); ++i)
        if (parted.Record(i).Name() != whole.Record(i).Name() || parted.Record(i).PageUrl() != whole.Record(i).PageUrl()
            || parted.Record(i).Category() != whole.Record(i).Category())
            __builtin_trap();
    for (int i = 0; i < wholeCategories.Size(); ++i)
        if (partedCategories.At(i).name != wholeCategories.At(i).name
            || partedCategories.At(i).occurrences != wholeCategories.At(i).occurrences)
            __builtin_trap();
    const SearchResult result = SearchGames(catalogue, keyword, category);
    for (const GameRecord* row : result.rows)
        if (catalogue.FindGame(row->PageUrl()) == nullptr)
            __builtin_trap();
    return 0;
}
