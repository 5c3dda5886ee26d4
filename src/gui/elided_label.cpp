/*
 * Draws the label's text cut to the width it has now. ShownText() works out the cut afresh from
 * the font and the contents width, and painting uses that same result both to draw and, compared
 * with the full text, to decide whether a tool tip is needed.
 */
#include "gui/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace vantor {

CElidedLabel::CElidedLabel(const QString& text, QWidget* parent, Qt::TextElideMode mode)
    : QLabel(text, parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString CElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), m_mode, contentsRect().width() - 2 * margin());
}

QSize CElidedLabel::sizeHint() const { return {fontMetrics().averageCharWidth() * 4, QLabel::sizeHint().height()}; }

QSize CElidedLabel::minimumSizeHint() const { return sizeHint(); }

void CElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = ShownText();
    style()->drawItemText(&painter, r, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
    // The whole text where it does not fit.
    const QString tip = shown == text() ? QString() : text();
    // Compared first because this runs at each repaint, and setToolTip() sends an event even for
    // an unchanged tip.
    if (toolTip() != tip)
        setToolTip(tip);
}

} // namespace vantor
