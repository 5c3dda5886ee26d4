#pragma once

#include "core/platform.h"

#include <QString>

class QWidget;

namespace vantor {

// Shows the program's messages in modal message boxes.
class MessageBoxPrompter final : public IPrompter {
public:
    explicit MessageBoxPrompter(QString caption, QWidget* parent = nullptr)
        : m_caption(std::move(caption)), m_parent(parent)
    {
    }

    void ShowMessage(const std::string& text) override;
    bool Ask(const std::string& text) override;

private:
    QString m_caption;
    QWidget* m_parent;
};

} // namespace vantor
