/*
 * Shows GBK messages in Qt boxes, and reports an unusable program folder both on standard error
 * and through the prompter.
 */
#include "gui/message_prompter.h"

#include "common/program_folder.h"
#include "core/charsets.h"
#include "gui/qt_text.h"

#include <QMessageBox>

#include <cstdio>

namespace vantor {

void MessageBoxPrompter::ShowMessage(const std::string& text)
{
    QMessageBox::information(m_parent, m_caption, FromGbk(text), QMessageBox::Ok);
}

bool MessageBoxPrompter::Ask(const std::string& text)
{
    // Closing the box without choosing counts as No.
    return QMessageBox::question(m_parent, m_caption, FromGbk(text), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

bool RefuseUnnameableProgramFolder(const char* program, IPrompter& prompter)
{
    if (ProgramFolderIsNameable())
        return false;
    std::fprintf(stderr,
        "%s: the installation folder's name cannot be used (a backslash or bytes that are not UTF-8); "
        "nothing was done\n",
        program);
    // ShowMessage takes GBK bytes, so the literal is converted before it is passed on.
    prompter.ShowMessage(Gbk("安装文件夹的名称含有无法识别的字符,请将程序安装到其他文件夹"));
    return true;
}

} // namespace vantor
