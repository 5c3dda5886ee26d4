#include "gui/message_prompter.h"

#include "gui/qt_text.h"

#include <QMessageBox>

namespace vantor {

void MessageBoxPrompter::ShowMessage(const std::string& text)
{
    QMessageBox::information(m_parent, m_caption, FromGbk(text), QMessageBox::Ok);
}

bool MessageBoxPrompter::Ask(const std::string& text)
{
    return QMessageBox::question(m_parent, m_caption, FromGbk(text), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace vantor
