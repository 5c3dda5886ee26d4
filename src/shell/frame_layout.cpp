#include "shell/frame_layout.h"

#include "core/charsets.h"
#include "core/section_file.h"

#include <algorithm>

namespace vantor {

const std::array<ToolButton, 8> kToolButtons = {{
    {"主窗", Command::MainWindow, "打开主工作窗口", 148, 149},
    {"网址", Command::Directory, "Pellam网址导航", 233, 232},
    {"收藏", Command::Favourites, "打开我的收藏夹", 237, 236},
    {"页游", Command::OnlineGames, "在线网页游戏", 235, 234},
    {"购物", Command::Shopping, "购物精选", 163, 160},
    {"小说", Command::NovelReader, "txt小说语音阅读,txt小说下载", 239, 238},
    {"美女", Command::Pictures, "图说天下", 143, 144},
    {"建议", Command::Suggestion, "我要提建议或意见", 166, 228},
}};

BarLayout ComputeBarLayout(int width, const Rect& bar)
{
    BarLayout l;
    for (int k = 0; k < 8; ++k)
        l.toolButtons[static_cast<std::size_t>(k)] = {40 * k, 0, 40 * k + 40, 46};
    // The separator stops at 320, where the eighth 40-pixel button ends. At width 1000 it spans
    // 800 to 806 and the address column 806 to 979.
    const int sepX = std::max(width - 200, 320);
    l.separator = {sepX, 0, sepX + 6, 46};
    const int left = sepX + 6;
    const int right = width - 21;
    l.topRim = {left, 0, right, 13};
    l.addressBox = {left, 13, right, 35};
    l.bottomRim = {left, 35, right, 46};
    l.goButton = {width - 21, 0, width, 46};
    l.tabStrip = {bar.left, 46, bar.left + width, bar.bottom};
    return l;
}

Rect PageRectInView(const Rect& view) { return {view.left - 2, view.top - 2, view.right + 2, view.bottom + 2}; }

PageLayout ComputePageLayout(
    const Rect& c, const std::vector<int>& panelBrowserWidths, const std::vector<int>& panelMinimumWidths)
{
    PageLayout l;
    int x = c.left;
    for (std::size_t i = 0; i < panelBrowserWidths.size(); ++i) {
        int end = c.right - panelBrowserWidths[i];
        if (i < panelMinimumWidths.size() && panelMinimumWidths[i] > 0 && end - x < panelMinimumWidths[i])
            end = std::min(x + panelMinimumWidths[i], std::max(c.right, end));
        l.panels.push_back({x, c.top, end, c.bottom});
        x = end;
    }
    l.browser = {x, c.top, c.right, c.bottom};
    return l;
}

std::string WindowCaption(const std::string& displayTitle)
{
    if (displayTitle == Gbk("主窗口"))
        return "Vantor(" + displayTitle + ")";
    return displayTitle + " - Vantor";
}

// The page is written only after the checks have passed, so a skipped line leaves it untouched.
// Text behind the second star is ignored.
bool ParseListedPage(const std::string& line, ListedPage& page)
{
    const std::size_t p = line.find('*');
    if (p == std::string::npos || p == 0)
        return false;
    const std::size_t q = line.find('*', p + 1);
    if (q == std::string::npos)
        return false;
    const std::string address(TrimBlanks(std::string_view(line).substr(p + 1, q - p - 1)));
    if (address.empty())
        return false;
    page.title = line.substr(0, p);
    if (page.title == "NONE")
        page.title.clear();
    page.address = address;
    return true;
}

} // namespace vantor
