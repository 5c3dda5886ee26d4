#pragma once

#include "shell/commands.h"

#include "shell/geometry.h"

#include <array>
#include <string>
#include <vector>

namespace vantor {

// The main window's bar: eight tool buttons, the separator, the address
// column (top rim, address box, bottom rim), the GO button and the tab strip.
struct BarLayout {
    std::array<Rect, 8> toolButtons;
    Rect separator;
    Rect topRim;
    Rect addressBox;
    Rect bottomRim;
    Rect goButton;
    Rect tabStrip;
};

// `width` is the frame's client width, `bar` the bar's client rectangle.
BarLayout ComputeBarLayout(int width, const Rect& bar);

// The rectangle a current page takes: the view's client rectangle grown by 2
// pixels on every side, so the page's own border stays out of sight.
Rect PageRectInView(const Rect& viewClient);

// A page's panels from left to right and the browser column at the right:
// each panel keeps `browserWidth` pixels free at the right of the page. A
// panel with a minimum width (missing: none) keeps it as long as the page is
// that wide, and the browser column gives way.
struct PageLayout {
    std::vector<Rect> panels;
    Rect browser;
};
PageLayout ComputePageLayout(
    const Rect& client, const std::vector<int>& panelBrowserWidths, const std::vector<int>& panelMinimumWidths = {});

// One tool button of the bar.
struct ToolButton {
    const char* captionUtf8;
    Command command;
    const char* tooltipUtf8;
    int bitmap;
    int hoverBitmap;
};
extern const std::array<ToolButton, 8> kToolButtons;

// The window caption for the current page's display title (GBK).
std::string WindowCaption(const std::string& displayTitle);

// A line of the listed pages: "title*address*", title "NONE" keeps the address as caption.
struct ListedPage {
    std::string title; // empty when the line's title was NONE
    std::string address;
};
// Parses one line; false when the line is skipped.
[[nodiscard]] bool ParseListedPage(const std::string& line, ListedPage& page);

} // namespace vantor
