/*
 * Shows a short message in a small grey window that nobody has to answer. Show builds the popup on
 * the heap, centres it and arms a timer whose close also deletes it, so a caller must not keep the
 * returned pointer beyond that.
 */
#include "net/ui/notice_popup.h"

#include "gui/elided_label.h"
#include "gui/qt_text.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace vantor {

CNoticePopup::CNoticePopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_text(new CElidedLabel(QString::fromUtf8("处理成功"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSize);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(176, 176, 176));
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(pal);
    setAutoFillBackground(true);
    m_text->setPalette(pal);
    m_text->setAutoFillBackground(true);
    m_text->setAlignment(Qt::AlignCenter);
    // A 14 pixel line centred in the 40 pixel height: its top is at 13.
    m_text->setGeometry(0, (kSize.height() - 14) / 2, kSize.width(), 14);
}

CNoticePopup* CNoticePopup::Show(QWidget* parent, const std::string& gbkText)
{
    auto* popup = new CNoticePopup(parent);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    popup->move(area.center() - QPoint(kSize.width() / 2, kSize.height() / 2));
    popup->m_text->setText(FromGbk(gbkText));
    popup->show();
    // With the popup as context, the timer call is dropped if the popup is destroyed earlier, for
    // instance with its parent.
    QTimer::singleShot(kLifetimeMs, popup, &QWidget::close);
    return popup;
}

QString CNoticePopup::Text() const { return m_text->text(); }

void CNoticePopup::keyPressEvent(QKeyEvent* event)
{
    // Accepted here without any action, so these keys never reach the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept(); // swallowed
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vantor
