// Draws the programs' bitmaps and icons into PNG files. The PNGs are kept in
// resources/images/; run this again after changing a drawing:
//   make_artwork OUTPUT_FOLDER
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Paints a fixed set of pictures with QPainter and saves them as PNG files, without opening a
// window. main builds a list that pairs a relative file name with a drawing function, then goes
// through it once, drawing and saving one picture at a time. The picture functions return a new
// QImage and share only the constant colours and the helpers for canvas, font, tab colour, pad and
// symbols. The helpers that take a painter leave their own pen and brush set, so a caller must set
// both again before it draws on.
const QColor kBackground(225, 238, 243);
const QColor kAccent(134, 183, 225);
const QColor kDeep(38, 92, 150);
const QColor kSplashBack(178, 246, 250);

QFont cjkFont(int pixelSize, bool bold = false)
{
    // The size is in pixels, not points, so the text keeps its proportion to the fixed boxes it is
    // drawn in. The style hint counts when the named family is not installed: Qt then prefers a
    // sans serif substitute.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A rounded game pad, the product's mark.
void drawPad(QPainter& p, const QRectF& r, const QColor& body)
{
    // Sizes are fractions of the height, and only the places of the cross and the buttons use the
    // width. This lets the same code draw the 150 by 90 pad of the splash and the 25 by 15 pad of
    // a tool button.
    QPainterPath pad;
    pad.addRoundedRect(r, r.height() * 0.45, r.height() * 0.45);
    p.setPen(QPen(body.darker(150), r.height() * 0.04));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, body.lighter(130));
    g.setColorAt(1, body);
    p.setBrush(g);
    p.drawPath(pad);
    // Cross on the left.
    const double u = r.height() * 0.12;
    // For the splash pad u is 90 * 0.12 = 10.8, so each bar of the cross is 32.4 long and 10.8
    // thick, centred at x = 40 + 150 * 0.27 = 80.5.
    const QPointF c(r.left() + r.width() * 0.27, r.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(c.x() - 3 * u / 2, c.y() - u / 2, 3 * u, u), u / 4, u / 4);
    p.drawRoundedRect(QRectF(c.x() - u / 2, c.y() - 3 * u / 2, u, 3 * u), u / 4, u / 4);
    // Four buttons on the right.
    const QPointF b(r.left() + r.width() * 0.73, r.center().y());
    const QColor colours[] = {QColor(240, 90, 80), QColor(250, 200, 60), QColor(90, 200, 110), QColor(255, 255, 255)};
    // Offsets are in units of u with y pointing down, so the colours go clockwise from the top:
    // red, yellow, green, white. Neighbours are about 1.7 u apart and 1.24 u wide, so they do not
    // touch.
    const QPointF offsets[] = {{0, -1.2}, {1.2, 0}, {0, 1.2}, {-1.2, 0}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawEllipse(b + offsets[i] * u, u * 0.62, u * 0.62);
    }
}

QImage splash()
{
    // A new QImage of this kind has undefined pixels. No fill is needed here because the sky
    // gradient covers the whole picture first.
    QImage img(400, 250, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, kAccent);
    sky.setColorAt(1, kSplashBack);
    p.fillRect(img.rect(), sky);
    // Soft circles in the background.
    for (int i = 0; i < 7; ++i) {
        // The circles step 60 pixels to the right and cycle through the heights 40, 95 and 150; i
        // = 4 lands at (280, 95). Centre and radius must match the ellipse below, so that the
        // white fades to nothing exactly at its rim.
        QRadialGradient glow(QPointF(40 + i * 60, 40 + (i % 3) * 55), 45);
        glow.setColorAt(0, QColor(255, 255, 255, 90));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(40 + i * 60, 40 + (i % 3) * 55), 45, 45);
    }
    drawPad(p, QRectF(40, 60, 150, 90), kDeep);
    p.setPen(QColor(18, 22, 26));
    p.setFont(cjkFont(40, true));
    p.drawText(QRectF(205, 55, 190, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vantor"));
    p.setFont(cjkFont(24));
    p.drawText(QRectF(207, 105, 190, 34), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("小游戏盒"));
    p.setFont(cjkFont(12));
    p.setPen(QColor(40, 60, 80));
    p.drawText(QRectF(0, 200, 400, 24), Qt::AlignCenter, QString::fromUtf8("免费网页小游戏 · 随点随玩"));
    return img;
}

QImage appIcon(int size)
{
    // This format has an alpha channel, unlike the other pictures. The transparent fill must come
    // first, since the corners outside the rounded square are never painted.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient back(QPointF(size * 0.35, size * 0.3), size * 0.8);
    back.setColorAt(0, kAccent.lighter(120));
    back.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    // All measures scale with size, so each icon is drawn afresh rather than shrunk: at 64 the
    // square starts at 1.92, is 60.16 wide and has corners of radius 12.8.
    p.drawRoundedRect(QRectF(size * 0.03, size * 0.03, size * 0.94, size * 0.94), size * 0.2, size * 0.2);
    drawPad(p, QRectF(size * 0.1, size * 0.3, size * 0.8, size * 0.45), QColor(250, 250, 250).darker(105));
    return img;
}

QImage canvas(int w, int h, const QColor& fill = kBackground)
{
    // The fill replaces the undefined pixels of a new QImage. There is no alpha channel, so
    // rounded corners show this colour and it has to match what the picture will lie on.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// The symbols of the eight tool buttons, drawn in a 31-pixel square.
void drawSymbol(QPainter& p, int kind, const QColor& ink)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Shapes start as outlines. An open path such as the roof would otherwise be closed and
    // filled, so the cases set a brush only just before their solid parts.
    p.setBrush(Qt::NoBrush);
    // The values 0 to 6 have their own case; 7, and any other number, gives the speech bubble.
    switch (kind) {
    case 0: { // home
        QPainterPath roof;
        roof.moveTo(5, 15);
        roof.lineTo(15.5, 5);
        roof.lineTo(26, 15);
        p.drawPath(roof);
        p.drawRect(QRectF(8.5, 14, 14, 12));
        p.setBrush(ink);
        p.drawRect(QRectF(13.5, 19, 4, 7));
        break;
    }
    case 1: // globe
        p.drawEllipse(QRectF(5, 5, 21, 21));
        p.drawEllipse(QRectF(10.5, 5, 10, 21));
        p.drawLine(QPointF(5, 15.5), QPointF(26, 15.5));
        break;
    case 2: { // star
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, alternate between the outer radius 11.5 and the inner
            // 5. The start angle of -90 degrees puts the first tip straight up at (15.5, 4.5); the
            // next, inner point is near (18.4, 12).
            const double r = i % 2 == 0 ? 11.5 : 5;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(15.5 + r * std::cos(a), 16 + r * std::sin(a));
        }
        // The fill is a fixed yellow, so ink changes only the outline of the star.
        p.setBrush(QColor(250, 200, 60));
        p.drawPolygon(star);
        break;
    }
    case 3: // game pad
        // Here ink becomes the body colour, and drawPad picks its own darker rim instead of the
        // pen set above.
        drawPad(p, QRectF(3, 9, 25, 15), ink);
        break;
    case 4: // cart
        p.drawPolyline(QPolygonF(
            {QPointF(4, 7), QPointF(8, 7), QPointF(11, 20), QPointF(24, 20), QPointF(26, 11), QPointF(9.5, 11)}));
        p.setBrush(ink);
        p.drawEllipse(QPointF(12, 25), 2, 2);
        p.drawEllipse(QPointF(22, 25), 2, 2);
        break;
    case 5: // book
        p.drawRoundedRect(QRectF(5, 6, 10, 19), 1.5, 1.5);
        p.drawRoundedRect(QRectF(16, 6, 10, 19), 1.5, 1.5);
        p.drawLine(QPointF(8, 11), QPointF(12, 11));
        p.drawLine(QPointF(19, 11), QPointF(23, 11));
        p.drawLine(QPointF(8, 15), QPointF(12, 15));
        p.drawLine(QPointF(19, 15), QPointF(23, 15));
        break;
    case 6: // picture
        p.drawRoundedRect(QRectF(4, 7, 23, 18), 2, 2);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(6, 23), QPointF(13, 14), QPointF(18, 20), QPointF(21, 16), QPointF(25, 23)}));
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QPointF(21, 11.5), 2, 2);
        break;
    default: { // speech bubble
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(4, 5, 23, 16), 5, 5);
        bubble.moveTo(9, 20);
        bubble.lineTo(8, 27);
        bubble.lineTo(15, 20.5);
        // The tail overlaps the bottom of the bubble. Merging both into one outline keeps the pen
        // from drawing a line across the place where they join.
        p.drawPath(bubble.simplified());
        p.setBrush(ink);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(10 + i * 5.5, 13), 1.3, 1.3);
        break;
    }
    }
}

QImage toolPicture(int kind, bool hover)
{
    QImage img = canvas(31, 31);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The white hover box has to be painted before the symbol, or it would cover it.
    if (hover) {
        p.setPen(QPen(kAccent.darker(120), 1));
        p.setBrush(QColor(255, 255, 255));
        // With a pen 1 pixel wide, edges at 0.5 and 30.5 fall on the middle of the first and last
        // pixel, which keeps the frame sharp under antialiasing.
        p.drawRoundedRect(QRectF(0.5, 0.5, 30, 30), 5, 5);
    }
    drawSymbol(p, kind, hover ? kDeep.darker(110) : kDeep);
    return img;
}

QImage separator()
{
    QImage img = canvas(6, 31);
    QPainter p(&img);
    p.setPen(QColor(136, 171, 194));
    // A dark line with a white one directly to its right looks like an engraved groove.
    // Antialiasing stays off, so each line fills exactly one pixel column.
    p.drawLine(2, 3, 2, 28);
    p.setPen(Qt::white);
    p.drawLine(3, 3, 3, 28);
    return img;
}

QImage goButton(bool hover)
{
    QImage img = canvas(21, 31);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Gradient points are picture coordinates, not relative to the button. The button covers y 5
    // to 26, so nearly the full range from 4 to 27 is seen.
    QLinearGradient g(0, 4, 0, 27);
    g.setColorAt(0, hover ? QColor(120, 200, 120) : QColor(90, 170, 230));
    g.setColorAt(1, hover ? QColor(60, 150, 70) : QColor(38, 92, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 5, 19, 21), 4, 4);
    p.setPen(Qt::white);
    QFont f = cjkFont(9, true);
    p.setFont(f);
    p.drawText(QRectF(1, 5, 19, 21), Qt::AlignCenter, QStringLiteral("GO"));
    return img;
}

QImage barButton(int state) // 0 normal, 1 hover, 2 disabled
{
    QImage img = canvas(300, 22, QColor(240, 240, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 22);
    // The three arrays are indexed by state without a check, so state must be 0, 1 or 2 and a new
    // state needs an entry in each of them.
    const QColor top[] = {QColor(250, 252, 253), QColor(255, 255, 255), QColor(236, 236, 236)};
    const QColor bottom[] = {QColor(200, 222, 238), QColor(170, 205, 235), QColor(214, 214, 214)};
    const QColor rim[] = {QColor(112, 136, 158), kDeep, QColor(180, 180, 180)};
    g.setColorAt(0, top[state]);
    g.setColorAt(1, bottom[state]);
    p.setPen(QPen(rim[state], 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 299, 21), 10, 10);
    return img;
}

// The middle of a page tab and its six edge images (selected, normal, hover).
QColor tabColour(int look) // 0 selected, 1 hover, 2 normal
{
    // look must be 0, 1 or 2. The order differs from barButton, where 0 is normal and 2 is
    // disabled. The selected colour equals the default canvas colour, so a selected tab blends
    // with the tool pictures' background.
    const QColor colours[] = {kBackground, QColor(205, 226, 241), QColor(176, 206, 232)};
    return colours[look];
}

QImage tabMiddle(int look)
{
    QImage img = canvas(170, 29, tabColour(look));
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 29);
    g.setColorAt(0, tabColour(look).lighter(108));
    g.setColorAt(1, tabColour(look));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(112, 136, 158));
    // Drawn after the gradient, which would hide it. There are no lines at the sides, because the
    // rounded ends come from tabEdges, which uses the same border colour.
    p.drawLine(0, 0, 169, 0);
    return img;
}

QImage tabEdges()
{
    QImage img = canvas(48, 29, kAccent); // the accent colour is transparent
    QPainter p(&img);
    // Smoothed edges would mix with the accent colour. Such mixed pixels no longer equal the
    // transparent colour and would stay visible as a fringe around the corners.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The strip holds six cells of 8 pixels, a left and a right edge for each look, in the order
    // selected, normal, hover.
    const int looks[] = {0, 0, 2, 2, 1, 1};
    for (int i = 0; i < 6; ++i) {
        const bool left = i % 2 == 0;
        const QColor c = tabColour(looks[i]);
        QPainterPath shape;
        const double x0 = i * 8;
        if (left)
            shape.addRoundedRect(QRectF(x0, 0, 16, 29), 5, 5);
        else
            shape.addRoundedRect(QRectF(x0 - 8, 0, 16, 29), 5, 5);
        p.save();
        // Each shape is a full 16-pixel rounded box of which only the half inside its cell may
        // show. For i = 3 the cell starts at 24 and the box at 16, so the clip keeps its right
        // half; without it, the box would paint over the cell before.
        p.setClipRect(QRectF(x0, 0, 8, 29));
        p.fillPath(shape, c.lighter(104));
        p.setPen(QColor(112, 136, 158));
        p.drawPath(shape);
        p.restore();
    }
    return img;
}

QImage tabIcon(int look)
{
    // The icon has no transparency, so its ground is the tab's own colour and look has to match
    // the tab it is shown on.
    QImage img = canvas(15, 15, tabColour(look));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look == 0 ? kDeep : QColor(70, 100, 130), 1.3));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    p.drawEllipse(QRectF(5, 1.5, 5, 12));
    p.drawLine(QPointF(1.5, 7.5), QPointF(13.5, 7.5));
    return img;
}

QImage closeBox(bool hover)
{
    // Both versions use the selected tab's colour as ground.
    QImage img = canvas(19, 18, tabColour(0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 70, 60));
        p.drawEllipse(QRectF(2, 1.5, 15, 15));
    }
    p.setPen(QPen(hover ? Qt::white : QColor(90, 100, 110), 1.8, Qt::SolidLine, Qt::RoundCap));
    // The two strokes cross at (9.5, 9), which is also the centre of the hover disc; move them
    // together.
    p.drawLine(QPointF(6.5, 5.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 5.5), QPointF(6.5, 12.5));
    return img;
}

QImage slotButton(int w, int h, bool hover, int symbol)
{
    QImage img = canvas(w, h, kAccent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hover ? kDeep : QColor(112, 136, 158), 1));
    p.setBrush(hover ? QColor(240, 247, 252) : tabColour(2));
    // The button is at most 24 pixels high, whatever the picture's height. With h = 29 it spans y
    // 1.5 to 22.5 and the rows below keep the accent colour; the symbols are centred on the same
    // 24 pixels, at cy = 12.
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, std::min(h, 24) - 3), 4, 4);
    p.setPen(QPen(kDeep, 2, Qt::SolidLine, Qt::RoundCap));
    const double cy = std::min(h, 24) / 2.0;
    if (symbol == 0) { // new page: a plus
        p.drawLine(QPointF(w / 2.0 - 5, cy), QPointF(w / 2.0 + 5, cy));
        p.drawLine(QPointF(w / 2.0, cy - 5), QPointF(w / 2.0, cy + 5));
    } else if (symbol == 1) { // menu: three lines and the word
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(8, cy + i * 4), QPointF(17, cy + i * 4));
        // The line pen is thick and blue; the word needs its own colour. It starts at x = 20, just
        // right of the lines that end at 17.
        p.setPen(QColor(18, 22, 26));
        p.setFont(cjkFont(12));
        p.drawText(QRectF(20, 0, w - 22, std::min(h, 24)), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8("菜单"));
    } else { // tab list: a down arrow
        p.setBrush(kDeep);
        p.setPen(Qt::NoPen);
        p.drawPolygon(
            QPolygonF({QPointF(w / 2.0 - 5, cy - 2), QPointF(w / 2.0 + 5, cy - 2), QPointF(w / 2.0, cy + 4)}));
    }
    return img;
}

// The home panel's item icons (32 x 32) and the game centre's logo.
QImage itemIcon(int kind)
{
    QImage img = canvas(32, 32, QColor(240, 255, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // kind picks both a tile colour here and a symbol further down, so it must be 0 to 5 and the
    // two lists must stay equally long.
    const QColor colours[] = {QColor(90, 170, 230), QColor(240, 120, 160), QColor(250, 170, 60), QColor(110, 190, 110),
        QColor(150, 120, 220), QColor(120, 140, 160)};
    p.setPen(Qt::NoPen);
    p.setBrush(colours[kind]);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 7, 7);
    p.save();
    p.translate(0.5, 0.5);
    // Maps the item to a drawSymbol number: 0 to 5 give pad, picture, cart, star, globe and house.
    // The half-pixel shift above centres the 31-pixel symbol on the 32-pixel tile.
    drawSymbol(p, std::array {3, 6, 4, 2, 1, 0}[static_cast<std::size_t>(kind)], Qt::white);
    p.restore();
    return img;
}

QImage logo()
{
    QImage img = canvas(166, 50, QColor(240, 240, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawPad(p, QRectF(4, 10, 52, 30), kDeep);
    p.setPen(kDeep);
    p.setFont(cjkFont(20, true));
    p.drawText(QRectF(62, 2, 104, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vantor"));
    p.setPen(QColor(18, 22, 26));
    p.setFont(cjkFont(13));
    p.drawText(QRectF(62, 26, 104, 20), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("游戏中心"));
    return img;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must be set before the application object is made, since Qt chooses its platform plugin
    // there. With offscreen, the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed although no window opens: Qt cannot use fonts or draw text without it. It also takes
    // Qt's own options out of argc and argv, so the check below counts only what is left.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Nothing is drawn while the list is built; the functions run in the last loop. Those without
    // parameters are listed directly, the others are wrapped in a lambda that fixes their
    // arguments. A picture may appear under two names, as itemIcon(5) does.
    std::vector<std::pair<std::string, std::function<QImage()>>> images = {
        {"splash.png", splash},
        {"app_icon.png", [] { return appIcon(64); }},
        {"bitmaps/170.png", separator},
        {"bitmaps/230.png", [] { return goButton(false); }},
        {"bitmaps/229.png", [] { return goButton(true); }},
        {"bitmaps/224.png", [] { return barButton(0); }},
        {"bitmaps/225.png", [] { return barButton(1); }},
        {"bitmaps/226.png", [] { return barButton(2); }},
        {"bitmaps/189.png", [] { return tabMiddle(0); }},
        {"bitmaps/207.png", [] { return tabMiddle(1); }},
        {"bitmaps/215.png", [] { return tabMiddle(2); }},
        {"bitmaps/145.png", tabEdges},
        {"bitmaps/208.png", [] { return tabIcon(0); }},
        {"bitmaps/220.png", [] { return tabIcon(1); }},
        {"bitmaps/221.png", [] { return tabIcon(2); }},
        {"bitmaps/222.png", [] { return closeBox(true); }},
        {"bitmaps/223.png", [] { return closeBox(false); }},
        {"bitmaps/216.png", [] { return slotButton(35, 29, true, 0); }},
        {"bitmaps/217.png", [] { return slotButton(35, 29, false, 0); }},
        {"bitmaps/218.png", [] { return slotButton(60, 29, true, 1); }},
        {"bitmaps/219.png", [] { return slotButton(60, 29, false, 1); }},
        {"bitmaps/146.png", [] { return slotButton(25, 25, false, 2); }},
        {"bitmaps/147.png", [] { return slotButton(25, 25, true, 2); }},
        {"bitmaps/138.png", [] { return itemIcon(0); }},
        {"bitmaps/139.png", [] { return itemIcon(1); }},
        {"bitmaps/136.png", [] { return itemIcon(2); }},
        {"bitmaps/137.png", [] { return itemIcon(3); }},
        {"bitmaps/141.png", [] { return itemIcon(4); }},
        {"bitmaps/227.png", [] { return itemIcon(5); }},
        {"bitmaps/140.png", [] { return itemIcon(5); }},
        {"bitmaps/176.png", logo},
    };
    // The tool buttons' pictures: normal and hover id for each symbol.
    const int tools[8][2]
        = {{148, 149}, {233, 232}, {237, 236}, {235, 234}, {163, 160}, {239, 238}, {143, 144}, {166, 228}};
    // The row number is the symbol number for drawSymbol, so the order of the rows matters: row 1
    // stores the globe as 233 and its hover version as 232.
    for (int k = 0; k < 8; ++k) {
        // k is captured by value because the lambda runs after this loop has ended; a reference
        // would no longer be valid.
        images.push_back({"bitmaps/" + std::to_string(tools[k][0]) + ".png", [k] { return toolPicture(k, false); }});
        images.push_back({"bitmaps/" + std::to_string(tools[k][1]) + ".png", [k] { return toolPicture(k, true); }});
    }
    // The installed program's icon at the usual hicolor theme sizes.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        images.push_back({"icons/" + std::to_string(size) + ".png", [size] { return appIcon(size); }});
    // Saving does not create folders, so both must exist before the loop. mkpath also creates the
    // output folder itself when it is missing.
    out.mkpath(QStringLiteral("bitmaps"));
    out.mkpath(QStringLiteral("icons"));
    for (const auto& [name, draw] : images) {
        const QString path = out.filePath(QString::fromStdString(name));
        // The .png ending selects the file format. The first failure ends the run with code 1, and
        // pictures already written stay in place; wrong usage gives 2 instead.
        if (!draw().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
