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

#include <cstdio>
#include <functional>

namespace {

const QColor kBackground(225, 238, 243);
const QColor kAccent(134, 183, 225);
const QColor kDeep(38, 92, 150);
const QColor kSplashBack(178, 246, 250);

QFont cjkFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A rounded game pad, the product's mark.
void drawPad(QPainter& p, const QRectF& r, const QColor& body)
{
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
    const QPointF c(r.left() + r.width() * 0.27, r.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(c.x() - 3 * u / 2, c.y() - u / 2, 3 * u, u), u / 4, u / 4);
    p.drawRoundedRect(QRectF(c.x() - u / 2, c.y() - 3 * u / 2, u, 3 * u), u / 4, u / 4);
    // Four buttons on the right.
    const QPointF b(r.left() + r.width() * 0.73, r.center().y());
    const QColor colours[] = {QColor(240, 90, 80), QColor(250, 200, 60), QColor(90, 200, 110), QColor(255, 255, 255)};
    const QPointF offsets[] = {{0, -1.2}, {1.2, 0}, {0, 1.2}, {-1.2, 0}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawEllipse(b + offsets[i] * u, u * 0.62, u * 0.62);
    }
}

QImage splash()
{
    QImage img(400, 250, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, kAccent);
    sky.setColorAt(1, kSplashBack);
    p.fillRect(img.rect(), sky);
    // Soft circles in the background.
    for (int i = 0; i < 7; ++i) {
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
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient back(QPointF(size * 0.35, size * 0.3), size * 0.8);
    back.setColorAt(0, kAccent.lighter(120));
    back.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(size * 0.03, size * 0.03, size * 0.94, size * 0.94), size * 0.2, size * 0.2);
    drawPad(p, QRectF(size * 0.1, size * 0.3, size * 0.8, size * 0.45), QColor(250, 250, 250).darker(105));
    return img;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, std::function<QImage()>> images[] = {
        {"splash.png", splash},
        {"app_icon.png", [] { return appIcon(64); }},
    };
    for (const auto& [name, draw] : images) {
        const QString path = out.filePath(QString::fromLatin1(name));
        if (!draw().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
