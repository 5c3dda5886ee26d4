#pragma once

#include "core/placement.h"

#include <vector>

class QWidget;

namespace vantor {

// The screens' available areas (without panels and docks), the primary
// screen's first.
std::vector<ScreenRect> AvailableScreenAreas();

// Places a top-level window by its outer frame, in screen pixels, kept where
// its title bar can be reached (KeepTitleBarOnScreen). Until the window
// manager has framed the window, its frame is taken to be that of a framed
// window of the program (no frame when there is none); once the window is
// shown and framed, it is placed again by its own frame.
void PlaceWindowFrame(QWidget& window, const ScreenRect& frame);

// The window's outer frame as it is now.
ScreenRect WindowFrame(const QWidget& window);

} // namespace vantor
