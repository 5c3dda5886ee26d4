#include "games/centre_logic.h"

#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"

namespace vantor {

namespace {

int number(CSectionFile& file, const SettingKey<int>& key)
{
    const std::string value = file.GetValue(key.marker);
    return value.empty() ? key.defaultValue : AtoiLike(value);
}

std::string numberLines(const SettingKey<int>& key, int value) { return KeyLines(key.marker, std::to_string(value)); }

} // namespace

GameDataFile GameDataFile::Load(const NativePath& path)
{
    using namespace game_data_file;
    CSectionFile f;
    (void)f.Load(path); // no data file: a game not resolved yet, every field empty
    GameDataFile d;
    d.flashUrl = f.Get(FlashUrl);
    d.readme = f.Get(Readme);
    d.width = number(f, Width);
    d.height = number(f, Height);
    d.left = number(f, Left);
    d.top = number(f, Top);
    d.placed = !f.GetValue(Width.marker).empty();
    return d;
}

std::string GameDataFile::Serialize() const
{
    using namespace game_data_file;
    if (!placed)
        return KeyLines(FlashUrl.marker, flashUrl) + KeyLines(Readme.marker, readme);
    return KeyLines(FlashUrl.marker, flashUrl) + numberLines(Width, width) + numberLines(Height, height)
        + numberLines(Left, left) + numberLines(Top, top) + KeyLines(Readme.marker, readme);
}

void CheckPlacement(GameDataFile& d, int x, int y)
{
    // A record still holding its initial zeros fails the width test and gets the default. On a
    // 1920 x 1080 screen that is left 570, top 290.
    if (d.left < -10 || d.top < -10 || d.width < 100 || d.height < 100 || d.width > x + 20 || d.height > y + 20) {
        d.width = 780;
        d.height = 500;
        d.left = (x - 780) / 2;
        d.top = (y - 500) / 2;
    }
    d.placed = true;
}

bool ShowsAsWebPage(const std::string& flashUrl)
{
    // Only the first match is looked at, and it need not end the address, so ".html" passes too.
    const std::size_t at = flashUrl.find(".htm");
    return at != std::string::npos && at >= 1;
}

std::string InfoStripUrl(std::string u, const std::string& name, const std::string& category,
    const std::string& flashUrl, const std::string& pageUrl)
{
    u = ReplaceAll(std::move(u), "***CLASS***", UrlEncodeStrict(category));
    u = ReplaceAll(std::move(u), "***NAME***", UrlEncodeStrict(name));
    u = ReplaceAll(std::move(u), "***FLASH***", UrlEncodeStrict(flashUrl));
    return ReplaceAll(std::move(u), "***GAME***", UrlEncodeStrict(pageUrl));
}

std::string NormalizeReadme(std::string r, const std::vector<std::string>& replacements)
{
    r = ReplaceAll(std::move(r), "***BR***", "\r\n");
    if (r.empty() || r == "NONE")
        r = Gbk("无游戏操作说明信息");
    CTextReader reader;
    reader.SetText(r);
    std::string text;
    std::string line;
    while (reader.ReadValueLine(line) == TextRead::Read)
        text += line + "\r\n";
    CFieldArray fields;
    for (const std::string& rule : replacements) {
        fields.SplitKeepEmpty(rule, ',');
        if (!fields[0].empty())
            text = ReplaceAll(std::move(text), fields[0], fields[1]);
    }
    return text;
}

bool ParseItemLine(const std::string& line, GameItem& item)
{
    CFieldArray f;
    f.SplitKeepEmpty(line, ',');
    if (f[0] != "v1" && f[0] != "v2")
        return false;
    // Field 3 picks from this table by position: "2" gives 139, while "-1", "12" or an empty field
    // gives 227.
    static const int icons[] = {138, 139, 136, 137, 141};
    const int n = AtoiLike(f[3]);
    // Only the plain numbers 1 to 5 choose an icon; anything else is the default.
    const bool plain = f[3].size() == 1 && f[3][0] >= '1' && f[3][0] <= '5';
    item = {f[1], f[2], plain ? icons[n - 1] : 227, f[4], f[5], f[6], f[7]};
    return true;
}

std::vector<GameItem> HomeItems(const CNameCounter& categories, const std::string& rightUrl, int rightWidth,
    const std::vector<std::string>& serverLines, std::size_t limit)
{
    std::vector<GameItem> items;
    const auto add = [&](const std::string& name, int count) {
        // Built as a server line so that both sorts share one parser. The -1 selects the default
        // icon; the name, rightUrl, the width and the caption become param1 to param4, and
        // ParseItemLine does not read the closing 0.
        std::string line = "v2," + name + Gbk("游戏(") + std::to_string(count) + Gbk("款),flash,-1,") + name + ","
            + rightUrl + "," + std::to_string(rightWidth) + "," + name + Gbk("游戏,0");
        line = ReplaceAll(std::move(line), "***CLASS_U_ID***", UrlEncodeStrict(name));
        line = ReplaceAll(std::move(line), "***CLASS_ID***", name);
        GameItem item;
        if (items.size() < limit && ParseItemLine(line, item))
            items.push_back(item);
    };
    add(Gbk("所有"), categories.Total());
    for (int i = 0; i < categories.Size(); ++i)
        add(categories.At(i).name, categories.At(i).occurrences);
    // A line that does not parse is skipped and uses up none of the limit; a line break item does
    // count.
    for (const std::string& line : serverLines) {
        GameItem item;
        if (items.size() < limit && ParseItemLine(line, item))
            items.push_back(item);
    }
    return items;
}

std::vector<ItemPlace> LayoutItems(const std::vector<GameItem>& items, int panelWidth, int itemWidth, int itemHeight)
{
    std::vector<ItemPlace> places;
    const int left = 6;
    const int right = panelWidth - 6;
    int x = left;
    int y = 57;
    for (const GameItem& item : items) {
        // A break still gets an entry, so places[i] belongs to items[i].
        if (item.IsLineBreak()) {
            places.push_back({0, 0, 0, 0, false});
            x = left;
            y += itemHeight + 3;
            continue;
        }
        // With a panel of 300 and items 90 wide, right is 294: items go at x 6, 99 and 192, and
        // the fourth would end at 375, so it starts the next row.
        if (x + itemWidth > right) {
            x = left;
            y += itemHeight + 3;
        }
        places.push_back({x, y, itemWidth, itemHeight, true});
        x += itemWidth + 3;
    }
    return places;
}

void SplitCategoryAndKeyword(const std::string& param, std::string& category, std::string& keyword)
{
    const std::size_t bar = param.find('|');
    if (bar == std::string::npos || bar == 0) {
        category.clear();
        keyword.clear();
        return;
    }
    // Only the first bar splits: "a|b|c" gives category "a" and keyword "b|c".
    category = param.substr(0, bar);
    keyword = param.substr(bar + 1);
}

std::string GamePageUrl(const std::string& templ, const std::string& keyword, const std::string& category)
{
    return ReplaceAll(ReplaceAll(templ, "***K_ID***", UrlEncode(keyword)), "***C_ID***", UrlEncode(category));
}

} // namespace vantor
