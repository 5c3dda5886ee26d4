/*
 * Decides by the key code alone, so Shift or Ctrl held with Enter makes no difference.
 */
#include "gui/dialog_keys.h"

#include <QKeyEvent>

namespace vantor {

bool SwallowEnterAndEscape(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

} // namespace vantor
