#include "gui/window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vantor {

namespace {

// The title bar's height where the window manager has not told it (no frame
// yet, or none at all).
constexpr int kAssumedTitleBar = 24;

QMargins frameMargins(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom()};
}

// The frame a window of this program gets: that of one already framed.
QMargins estimatedMargins(const QWidget& placed)
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &placed || !w->isVisible() || w->windowType() != Qt::Window)
            continue;
        if (const QMargins m = frameMargins(*w); !m.isNull())
            return m;
    }
    return {};
}

void place(QWidget& window, const ScreenRect& wanted, const QMargins& margins)
{
    const int title = margins.top() > 0 ? margins.top() : kAssumedTitleBar;
    const ScreenRect f = KeepTitleBarOnScreen(wanted, AvailableScreenAreas(), title);
    window.resize(std::max(f.Width() - margins.left() - margins.right(), 1),
        std::max(f.Height() - margins.top() - margins.bottom(), 1));
    // A window's position is that of its frame.
    window.move(f.left, f.top);
}

// Places the window once more when the window manager has framed it (its
// frame is known once it is shown and moved or sized into its frame), if
// its frame is not the one it was placed with. Without a window manager the
// window has no frame, and nothing is done.
class FrameCorrection final : public QObject {
public:
    FrameCorrection(QWidget& window, const ScreenRect& wanted, const QMargins& used)
        : QObject(&window), m_window(window), m_wanted(wanted), m_used(used)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == &m_window && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)
            && m_window.isVisible()) {
            const QMargins actual = frameMargins(m_window);
            if (!actual.isNull()) {
                m_window.removeEventFilter(this);
                deleteLater();
                if (actual != m_used)
                    place(m_window, m_wanted, actual);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    ScreenRect m_wanted;
    QMargins m_used;
};

} // namespace

std::vector<ScreenRect> AvailableScreenAreas()
{
    std::vector<ScreenRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    QList<QScreen*> screens = QGuiApplication::screens();
    std::stable_partition(screens.begin(), screens.end(), [primary](const QScreen* s) { return s == primary; });
    for (const QScreen* s : screens) {
        const QRect a = s->availableGeometry();
        areas.push_back({a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
    }
    return areas;
}

void PlaceWindowFrame(QWidget& window, const ScreenRect& frame)
{
    const QMargins margins = window.isVisible() ? frameMargins(window) : estimatedMargins(window);
    place(window, frame, margins);
    if (!window.isVisible())
        new FrameCorrection(window, frame, margins);
}

ScreenRect WindowFrame(const QWidget& window)
{
    const QRect f = window.frameGeometry();
    return {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
}

} // namespace vantor
