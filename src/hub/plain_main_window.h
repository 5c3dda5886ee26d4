#pragma once

#include "core/placement.h"

#include <QWidget>

namespace vantor {

// The main window before the shell is in place: a plain frame at the computed
// rectangle that writes the placement record when it closes.
class PlainMainWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainMainWindow)

public:
    explicit PlainMainWindow(WindowPlacement& placement, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WindowPlacement& m_placement;
};

} // namespace vantor
