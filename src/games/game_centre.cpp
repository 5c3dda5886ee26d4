#include "games/game_centre.h"

namespace vantor {

void GameCentreData::LoadCatalogue(const Settings& settings, const std::string& folder)
{
    catalogue.Load(folder + "data/main.htm", folder + "data/gamelist.dat", settings.Get(settings::CatalogueKey),
        settings.Get(settings::ExtraListKey));
}

void GameCentreData::LoadPersonalLists()
{
    recentlyPlayed.LoadGames("data/lstplay.ini");
    favourites.LoadGames("data/myfavo.ini");
}

} // namespace vantor
