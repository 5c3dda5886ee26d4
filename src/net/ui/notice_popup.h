#pragma once

#include <QWidget>

#include <string>

class QLabel;

namespace vantor {

// A short notice at the centre of the screen, topmost and without a caption,
// that closes and deletes itself half a second after it is shown.
class CNoticePopup final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CNoticePopup)

public:
    static constexpr int kLifetimeMs = 500;
    static constexpr QSize kSize {300, 40};

    // Creates, shows and returns a popup; it owns itself.
    static CNoticePopup* Show(QWidget* parent, const std::string& gbkText);

    QString Text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit CNoticePopup(QWidget* parent);

    QLabel* m_text;
};

// Confirms an action of the game centre with a short notice (GBK text); the
// caller does not wait.
inline void ShowNotice(QWidget* owner, const std::string& gbkText) { CNoticePopup::Show(owner, gbkText); }

} // namespace vantor
