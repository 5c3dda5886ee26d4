/*
 * Small helpers the plan panels share for making numbered buttons, reading fields as GBK and
 * building editable combo boxes.
 */
#include "plans/ui/plan_widgets.h"

#include "gui/qt_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vantor {

QPushButton* MakeIdButton(std::map<int, QPushButton*>& buttons, int id, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::number(id));
    // An id used twice leaves only the later button in the map.
    buttons[id] = b;
    return b;
}

std::string GbkText(const QLineEdit& edit) { return ToGbk(edit.text()); }

QComboBox* EditableChoice(QWidget* parent)
{
    auto* choice = new QComboBox(parent);
    choice->setEditable(true);
    return choice;
}

} // namespace vantor
