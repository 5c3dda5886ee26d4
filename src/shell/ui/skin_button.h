#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class QPainter;
class QTimer;

namespace vantor {

// The program's owner-drawn push button: a rounded bar with a caption (style
// 1), a picture (4), a picture above a caption (41), or the upper and lower
// rims of a framed box (51, 52). Hovering is tracked with a 100 ms timer. A
// button takes the keyboard focus from the Tab key (not from a click; a rim
// never), shows it with a dotted rectangle, and is pressed by Space or Enter. A screen reader reads its
// caption, or the tooltip of one that shows only a picture.
class CSkinButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSkinButton)

public:
    enum Style { kBar = 1, kPicture = 4, kPictureWithCaption = 41, kUpperRim = 51, kLowerRim = 52 };

    explicit CSkinButton(const QString& caption, QWidget* parent = nullptr);

    // Pictures by bitmap number; a disabled picture of 0 means the hover picture.
    void SetPictures(int pictureWidth, int pictureHeight, int normal, int hover, int disabled, const QString& tooltip);
    void SetPicturesWithCaption(
        int pictureWidth, int pictureHeight, int normal, int hover, int disabled, const QString& tooltip);
    void SetRim(int style, const QColor& colour);

    int Style() const { return m_style; }
    int MouseState() const { return m_mouseState; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setMouseState(int state);
    QString fitted(const QPainter& painter, int width) const;
    void checkPointer();

    int m_style = kBar;
    QColor m_rimColour;
    int m_pictureWidth = -1;
    int m_pictureHeight = -1;
    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_disabled;
    int m_mouseState = 0;
    QTimer* m_timer;
};

} // namespace vantor
