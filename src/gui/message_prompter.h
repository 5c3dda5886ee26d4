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
    [[nodiscard]] bool Ask(const std::string& text) override;

private:
    QString m_caption;
    QWidget* m_parent;
};

// When the program's folder cannot be named by its paths (ProgramFolderIsNameable):
// says so on standard error as `program`, and to the user, and gives true;
// the program then ends without doing anything.
[[nodiscard]] bool RefuseUnnameableProgramFolder(const char* program, IPrompter& prompter);

} // namespace vantor
