/*
 * Paints the parts that list delegates share and names a list from its model's headers. The
 * functions keep no state between calls, so the caller picks the painter's font and saves or
 * restores it.
 */
#include "gui/list_look.h"

#include <QAbstractItemView>
#include <QPainter>

namespace vantor {

namespace {

const QColor kBoxLine(48, 96, 144);

} // namespace

QPixmap TickBoxPicture(bool ticked)
{
    QPixmap box(13, 13);
    box.fill(Qt::white);
    QPainter p(&box);
    p.setPen(kBoxLine);
    // The outline covers one pixel more than the size given, so 12 fills the 13-pixel box edge to
    // edge.
    p.drawRect(0, 0, 12, 12);
    if (ticked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(5.5, 9), QPointF(10, 3.5)}));
    }
    return box;
}

void NameListByColumns(QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    if (model == nullptr)
        return;
    QStringList titles;
    // Untitled columns are left out, so the name has no empty entries between its separators.
    for (int c = 0; c < model->columnCount(); ++c)
        if (const QString title = model->headerData(c, Qt::Horizontal).toString(); !title.isEmpty())
            titles << title;
    view.setAccessibleName(titles.join(QString::fromUtf8("、")));
}

void DrawCellText(QPainter& painter, const QRect& r, const QString& text)
{
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

void DrawCellGrid(QPainter& painter, const QRect& r, const QColor& line)
{
    // The pen stays this colour on return; a caller that draws text next must set its own.
    painter.setPen(line);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

} // namespace vantor
