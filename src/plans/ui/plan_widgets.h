#pragma once

#include <QString>

#include <map>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantor {

// Small pieces the plan windows share.

// A push button known by its control id (its object name), kept in `buttons`.
QPushButton* MakeIdButton(std::map<int, QPushButton*>& buttons, int id, const char* text, QWidget* parent);
// An edit's text in the program's GBK.
std::string GbkText(const QLineEdit& edit);
// A choice one may also type into. Its editor is made with it, so it keeps
// the choice's place in the order of the Tab key (one made later is found by
// Shift+Tab after the window's last control).
QComboBox* EditableChoice(QWidget* parent);

} // namespace vantor
