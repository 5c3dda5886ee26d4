#pragma once

namespace vantor {

// The main window's commands: the tool buttons, the main menu, the tab list
// menu and the GO button. The values are the windows' resource ids.
enum class Command : int {
    Go = 1003,
    About = 32775,
    MainWindow = 32771,
    OnlineGames = 32782,
    Suggestion = 32784,
    Directory = 32785,
    Favourites = 32786,
    NovelReader = 32787,
    Shopping = 32788,
    CloseCurrentTab = 32789,
    CloseAllTabs = 32790,
    Pictures = 32791,
    // The system tools' page: a main-menu item of our own.
    SystemTools = 32800,
    // The budget plans' page: a main-menu item of our own.
    BudgetPlans = 32801,
};

} // namespace vantor
