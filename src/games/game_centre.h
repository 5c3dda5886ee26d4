#pragma once

#include "core/settings.h"
#include "games/catalogue.h"
#include "games/personal_list.h"

#include <string>

namespace vantor {

// The game centre's process-wide lists, filled once at start from the
// installation folder.
struct GameCentreData {
    GameCatalogue catalogue;
    CPersonalGameList recentlyPlayed;
    CPersonalGameList favourites;

    // The extra game lists of data/main.htm, then data/gamelist.dat; paths
    // in the list descriptors are relative to the installation folder.
    void LoadCatalogue(const Settings& settings, const InstallFolder& folder);
    // data/lstplay.ini, then data/myfavo.ini.
    void LoadPersonalLists(const InstallFolder& folder);
};

} // namespace vantor
