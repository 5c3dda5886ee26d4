#include "games/game_centre.h"

namespace vantor {

void GameCentreData::LoadCatalogue(const Settings& settings, const InstallFolder& folder)
{
    catalogue.Load(folder, settings.catalogueKey, settings.extraListKey);
}

void GameCentreData::LoadPersonalLists(const InstallFolder& folder)
{
    recentlyPlayed.LoadGames(folder.RecentlyPlayed());
    favourites.LoadGames(folder.Favourites());
}

} // namespace vantor
