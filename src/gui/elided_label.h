#pragma once

#include <QLabel>

namespace vantor {

// A one-line label whose text, when wider than the label, is drawn elided
// with "…" (at the end, or in the middle for a path, so its file name stays
// in view), never cut inside a character. text() and the accessible name
// stay the whole text, which is also the tool tip while it is elided. Its
// size asks for no width of the text's own, so a long text never widens a
// window.
class CElidedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CElidedLabel)

public:
    explicit CElidedLabel(const QString& text = {}, QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    // The text as drawn now.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

} // namespace vantor
