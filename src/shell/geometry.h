#pragma once

#include "core/placement.h"

namespace vantor {

// A rectangle in pixels: left and top inside, right and bottom just outside.
using Rect = ScreenRect;

} // namespace vantor
