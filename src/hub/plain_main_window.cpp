/*
 * Shows a plain window at the given placement and, on closing, writes its frame rectangle back
 * into the caller's placement and the record file.
 */
#include "hub/plain_main_window.h"

#include "core/theme.h"
#include "gui/theme_fonts.h"

#include <QCloseEvent>
#include <QPalette>

namespace vantor {

PlainMainWindow::PlainMainWindow(WindowPlacement& placement, QWidget* parent) : QWidget(parent), m_placement(placement)
{
    setWindowTitle(QStringLiteral("Vantor"));
    setGeometry(placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MakeColor(theme::kBackground));
    setPalette(pal);
    setAutoFillBackground(true);
}

void PlainMainWindow::closeEvent(QCloseEvent* event)
{
    const QRect frame = frameGeometry();
    m_placement.left = frame.left();
    m_placement.top = frame.top();
    // Right and bottom lie one past the last pixel: left 100 and width 800 give 900, where
    // QRect::right() would give 899.
    m_placement.right = frame.left() + frame.width();
    m_placement.bottom = frame.top() + frame.height();
    WritePlacementRecord(m_placement, "data/gconfig.dat");
    event->accept();
}

} // namespace vantor
