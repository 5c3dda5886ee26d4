/*
 * Draws a push button in one of several styles and gives it a hover look that is ended by polling.
 * Mouse events set m_mouseState, where 2 is hovered and 0 is normal, and start a timer;
 * checkPointer stops the timer and restores 0 once the pointer is outside. paintEvent picks the
 * picture or the colours from that state and from isEnabled(), so changes go through
 * setMouseState, which asks for the repaint. The setters choose the style; without them the button
 * is the captioned bar.
 */
#include "shell/ui/skin_button.h"

#include "core/theme.h"
#include "gui/focus_frame.h"
#include "gui/theme_fonts.h"
#include "shell/ui/bitmaps.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace vantor {

CSkinButton::CSkinButton(const QString& caption, QWidget* parent) : QAbstractButton(parent), m_timer(new QTimer(this))
{
    setText(caption);
    // Without tracking, moves arrive only while a mouse button is held, and the hover look could
    // not come back after a release with the pointer still inside.
    setMouseTracking(true);
    // Reached by the Tab key; a click leaves the focus where it was (in a
    // game, in a page).
    setFocusPolicy(Qt::TabFocus);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CSkinButton::checkPointer);
}

// A width or height below 0 stands for the button's own size at paint time, so that picture area
// follows a resize.
void CSkinButton::SetPictures(
    int pictureWidth, int pictureHeight, int normal, int hover, int disabled, const QString& tooltip)
{
    m_pictureWidth = pictureWidth;
    m_pictureHeight = pictureHeight;
    m_style = kPicture;
    m_normal = LoadBitmap(normal);
    m_hover = LoadBitmap(hover);
    m_disabled = LoadBitmap(disabled == 0 ? hover : disabled);
    setToolTip(tooltip);
    // A picture says nothing to a screen reader: the tooltip does.
    setAccessibleName(tooltip);
    update();
}

void CSkinButton::SetPicturesWithCaption(
    int pictureWidth, int pictureHeight, int normal, int hover, int disabled, const QString& tooltip)
{
    // Goes first: it sets the style to kPicture and the accessible name to the tooltip, and both
    // are replaced below.
    SetPictures(pictureWidth, pictureHeight, normal, hover, disabled, tooltip);
    m_style = kPictureWithCaption;
    // The caption names the button; the tooltip says what it does.
    setAccessibleName(QString());
    setAccessibleDescription(tooltip);
}

void CSkinButton::SetRim(int style, const QColor& colour)
{
    m_style = style;
    m_rimColour = colour;
    // A rim only frames the box: it is no control.
    setFocusPolicy(Qt::NoFocus);
    update();
}

void CSkinButton::setMouseState(int state)
{
    if (state == m_mouseState)
        return;
    m_mouseState = state;
    update();
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setMouseState(2);
    m_timer->start();
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    const int state = rect().contains(event->position().toPoint()) ? 2 : 0;
    if (state == m_mouseState)
        return;
    setMouseState(state);
    m_timer->start();
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    setMouseState(2);
}

// The look goes back to normal even with the pointer inside; the next mouse move there turns the
// hover look on again.
void CSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractButton::mouseReleaseEvent(event);
    setMouseState(0);
}

void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CSkinButton::checkPointer()
{
    // The pointer has left: the normal look returns within one tick.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_timer->stop();
        setMouseState(0);
    }
}

// Measures in the painter's current font, so the caller sets the font first.
QString CSkinButton::fitted(const QPainter& p, int width) const
{
    // A caption wider than the button ends in an ellipsis, never in half a character.
    return p.fontMetrics().elidedText(text(), Qt::ElideRight, width);
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const int w = r.width();
    const int h = r.height();
    const QColor background = MakeColor(theme::kBackground);
    // Disabled wins over hovered, as in the bar's colours below.
    const QPixmap& picture = !isEnabled() ? m_disabled : (m_mouseState == 2 ? m_hover : m_normal);
    switch (m_style) {
    case kBar: {
        p.fillRect(r, QColor(240, 240, 240));
        const int id = !isEnabled() ? 226 : (m_mouseState == 2 ? 225 : 224);
        const QColor ink
            = !isEnabled() ? QColor(165, 165, 165) : (m_mouseState == 2 ? QColor(51, 51, 51) : QColor(16, 16, 16));
        const QPixmap band = LoadBitmap(id);
        const int y = r.top() + (h - 22) / 2;
        const int half = w / 2;
        // The right part takes the odd pixel: at w = 75, half is 37 and rest is 38, and the right
        // part is copied from column 300 - 38 = 262 of the bitmap.
        const int rest = r.right() + 1 - r.left() - half;
        // The bitmap's two rounded ends become the button's ends.
        p.drawPixmap(r.left(), y, band, 0, 0, half, 22);
        p.drawPixmap(r.left() + half, y, band, 300 - rest, 0, rest, 22);
        p.setFont(MakeFont(theme::kDefaultFont));
        p.setPen(ink);
        p.drawText(QRect(r.left(), y, w, 22), Qt::AlignCenter | Qt::TextSingleLine, fitted(p, w));
        break;
    }
    case kPicture: {
        p.fillRect(r, background);
        const int pw = m_pictureWidth < 0 ? w : m_pictureWidth;
        const int ph = m_pictureHeight < 0 ? h : m_pictureHeight;
        // Centred both ways: a picture 48 wide in a button 60 wide starts at x = 6.
        p.drawPixmap((w - pw) / 2, (h - ph) / 2, picture, 0, 0, pw, ph);
        break;
    }
    case kPictureWithCaption: {
        p.fillRect(r, background);
        const int pw = m_pictureWidth < 0 ? w : m_pictureWidth;
        const int ph = m_pictureHeight < 0 ? h : m_pictureHeight;
        p.drawPixmap((w - pw) / 2, r.top() + 1, picture, 0, 0, pw, ph);
        // A disabled button shows only its picture; otherwise the caption takes the last 17 rows,
        // at h = 60 rows 43 to 59.
        if (isEnabled()) {
            p.setFont(MakeFont(theme::kSkinFont));
            p.setPen(QColor(16, 16, 16));
            p.drawText(QRect(r.left(), r.bottom() + 1 - 17, w, 17), Qt::AlignCenter | Qt::TextSingleLine, fitted(p, w));
        }
        break;
    }
    case kUpperRim:
        p.fillRect(r, Qt::white);
        // With h = 10 the background fills rows 0 to 5, the line is row 6 and rows 7 to 9 stay
        // white.
        p.fillRect(QRect(r.left(), r.top(), w, h - 4), background);
        p.setPen(m_rimColour);
        p.drawLine(r.left(), r.bottom() + 1 - 4, r.right(), r.bottom() + 1 - 4);
        break;
    case kLowerRim:
        p.fillRect(r, Qt::white);
        p.setPen(m_rimColour);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.fillRect(QRect(r.left(), r.top() + 1, w, h - 1), background);
        break;
    default: p.fillRect(r, background);
    }
    // Drawn last, since the fills above would cover it.
    if (hasFocus())
        DrawFocusRectangle(p, r);
}

} // namespace vantor
