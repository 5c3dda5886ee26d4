#pragma once

#include "core/setting_key.h"
#include "games/catalogue.h"

#include <string>
#include <vector>

namespace vantor {

// ---- The play window -------------------------------------------------------

// The keys of a game's data file; numbers are read as atoi reads them.
namespace game_data_file {
inline constexpr SettingKey<std::string> FlashUrl {"[FLASH_URL]"};
inline constexpr SettingKey<std::string> Readme {"[FLASH_README]", "NONE"};
inline constexpr SettingKey<int> Width {"[WIDTH]", 0};
inline constexpr SettingKey<int> Height {"[HEIGHT]", 0};
inline constexpr SettingKey<int> Left {"[LEFT]", 0};
inline constexpr SettingKey<int> Top {"[TOP]", 0};
} // namespace game_data_file

// A game's data file: the game file's address, the instructions and the play
// window's last outer rectangle.
struct GameDataFile {
    std::string flashUrl;
    std::string readme {game_data_file::Readme.defaultValue};
    int width = 0, height = 0, left = 0, top = 0;
    // Whether the rectangle is known (a play window has been placed).
    bool placed = false;

    static GameDataFile Load(const NativePath& path);
    // CR LF line ends: the six keys in their order once placed, else the two
    // keys of a freshly resolved game ([FLASH_URL], [FLASH_README]).
    std::string Serialize() const;
};

// Keeps a stored placement unless it is out of range for a screen of
// screenWidth x screenHeight; then 780 x 500 centred. The record is placed after.
void CheckPlacement(GameDataFile& data, int screenWidth, int screenHeight);

// Whether the game page shows the address itself (".htm" after its first
// character) rather than the downloaded file.
bool ShowsAsWebPage(const std::string& flashUrl);

// The info strip's address: the template with its four markers filled in.
std::string InfoStripUrl(std::string templ, const std::string& name, const std::string& category,
    const std::string& flashUrl, const std::string& pageUrl);

// The instructions as the readme dialog shows them (GBK, CR LF line ends).
std::string NormalizeReadme(std::string readme, const std::vector<std::string>& replacements);

// ---- The game centre's pages ------------------------------------------------

// One item of the home panel.
struct GameItem {
    std::string title;
    std::string kind; // "url", "exe", "flash" or "flash_search"
    int icon = 227; // the bitmap of the item's icon
    std::string param1, param2, param3, param4;

    bool IsLineBreak() const { return title.find("crlf") != std::string::npos; }
};

// Splits an item line; false for a version other than v1 or v2.
[[nodiscard]] bool ParseItemLine(const std::string& line, GameItem& item);

// The home panel's items: all games, one per category, then the server's
// lines, at most `limit`.
std::vector<GameItem> HomeItems(const CNameCounter& categories, const std::string& rightUrl, int rightWidth,
    const std::vector<std::string>& serverLines, std::size_t limit = 100);

// Where each item goes in a panel `panelWidth` wide (client from 0); line
// breaks get an empty rectangle.
struct ItemPlace {
    int x, y, width, height;
    bool visible;
};
std::vector<ItemPlace> LayoutItems(const std::vector<GameItem>& items, int panelWidth, int itemWidth, int itemHeight);

// "flash_search" parameter: category|keyword (both empty without a "|" past the start).
void SplitCategoryAndKeyword(const std::string& param, std::string& category, std::string& keyword);

// A game page's address template with its keyword and category filled in.
std::string GamePageUrl(const std::string& templ, const std::string& keyword, const std::string& category);

} // namespace vantor
