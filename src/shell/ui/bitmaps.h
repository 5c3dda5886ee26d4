#pragma once

#include <QPixmap>

namespace vantor {

// A bitmap of the program's own resources by its number; a null pixmap when
// there is none (its part of a control then stays unpainted).
QPixmap LoadBitmap(int id);

} // namespace vantor
