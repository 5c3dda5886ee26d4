#pragma once

#include <QPixmap>

class QAbstractItemView;
class QColor;
class QPainter;
class QRect;
class QString;

namespace vantor {

// What the owner-drawn lists share: the tick box, the cells' text and grid,
// and the name a screen reader gives a list.

// A square 13x13 tick box, empty or ticked: the mark of the tool lists.
QPixmap TickBoxPicture(bool ticked);

// What a screen reader calls a list: its columns' titles, in order.
void NameListByColumns(QAbstractItemView& view);

// A cell's text, left and centred in `r`; a text too long for its cell ends
// in an ellipsis, never in half a character.
void DrawCellText(QPainter& painter, const QRect& r, const QString& text);
// A cell's grid lines: at its bottom and its right.
void DrawCellGrid(QPainter& painter, const QRect& r, const QColor& line);

} // namespace vantor
