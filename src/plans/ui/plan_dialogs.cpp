/*
 * Two small forms for naming a plan and for filling in one of its items. Texts arrive as GBK, are
 * converted for the Qt widgets and are converted back when read out. Neither dialog changes a plan
 * or a file: the name is left in m_result once it passes the checks in Save, and the item is put
 * together from the boxes when Item is called.
 */
#include "plans/ui/plan_dialogs.h"

#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "gui/qt_text.h"
#include "plans/ui/plan_widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vantor {

namespace {

// The "保存" and "取消" buttons of a small dialog; "保存" is named "save" and
// accepts unless the dialog connects it to its own check.
void addSaveAndCancel(QDialog& dialog, QFormLayout& form, bool saveAccepts = true)
{
    auto* row = new QHBoxLayout;
    auto* save = new QPushButton(QString::fromUtf8("保存"), &dialog);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), &dialog);
    save->setObjectName(QStringLiteral("save"));
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(cancel);
    form.addRow(row);
    if (saveAccepts)
        QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

} // namespace

CPlanNameDlg::CPlanNameDlg(Mode mode, const std::string& name, IPrompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_mode(mode),
      m_given(name),
      m_prompter(prompter),
      m_oldName(new QLineEdit(this)),
      m_newName(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("新建/修改任务"));
    m_oldName->setObjectName(QStringLiteral("1062"));
    m_newName->setObjectName(QStringLiteral("1063"));
    m_oldName->setReadOnly(true);
    auto* form = new QFormLayout(this);
    auto* oldLabel = new QLabel(QString::fromUtf8("原任务名称"), this);
    auto* newLabel = new QLabel(QString::fromUtf8("新任务名称"), this);
    oldLabel->setBuddy(m_oldName); // the labels name the boxes for a screen reader
    newLabel->setBuddy(m_newName);
    form->addRow(oldLabel, m_oldName);
    form->addRow(newLabel, m_newName);
    addSaveAndCancel(*this, *form, false);
    // Both modes start from the given name; a rename also shows it in the read-only box above for
    // comparison.
    m_newName->setText(FromGbk(name));
    if (mode == Mode::New) {
        oldLabel->hide();
        m_oldName->hide();
    } else {
        m_oldName->setText(FromGbk(name));
    }
    // The button is found by the object name set in addSaveAndCancel, so that call must come first
    // and the two names must match. Save then decides whether the dialog closes.
    connect(findChild<QPushButton*>(QStringLiteral("save")), &QPushButton::clicked, this, &CPlanNameDlg::Save);
}

void CPlanNameDlg::Save()
{
    // The limit counts GBK bytes, not characters: 30 bytes hold 15 Chinese characters of two bytes
    // each. Blanks around the name are trimmed before the cut, so they use up none of it.
    const std::string name = CutBytes(TrimBlanks(ToGbk(m_newName->text())), 30);
    if (name.empty()) {
        m_prompter.ShowMessage(Gbk("任务名不能为空"));
        return;
    }
    // A new plan may keep the name it was offered; a rename has to differ from the old one.
    if (m_mode == Mode::Rename && name == m_given) {
        m_prompter.ShowMessage(Gbk("新名称不能与原名称相同"));
        return;
    }
    // Stored before accept(), so the name is already there for whatever reacts to the dialog
    // closing.
    m_result = name;
    accept();
}

CPlanItemDlg::CPlanItemDlg(const PlanItem& item, const std::vector<std::string>& kinds, QWidget* parent)
    : QDialog(parent),
      m_kind(EditableChoice(this)),
      m_material(new QLineEdit(this)),
      m_price(new QLineEdit(this)),
      m_quantity(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8("新建/复制项目"));
    for (const std::string& k : kinds)
        m_kind->addItem(FromGbk(k));
    // Set after the list is filled, because the first item added to an empty combo box becomes
    // current and would replace the text. A kind that is not in the list is shown as it is.
    m_kind->setEditText(FromGbk(item.kind));
    m_material->setText(FromGbk(item.material));
    m_price->setText(FromGbk(item.price));
    m_quantity->setText(FromGbk(item.quantity));
    auto* form = new QFormLayout(this);
    form->addRow(QString::fromUtf8("装修内容"), m_kind);
    form->addRow(QString::fromUtf8("材料/型号/说明"), m_material);
    form->addRow(QString::fromUtf8("单价"), m_price);
    form->addRow(QString::fromUtf8("数量"), m_quantity);
    addSaveAndCancel(*this, *form);
}

PlanItem CPlanItemDlg::Item() const
{
    // The fields go by position, with the note and the total left empty for PlanDocument::Add to
    // work out. Price and quantity are passed on as typed, not normalised.
    return {ToGbk(m_kind->currentText()), {}, GbkText(*m_material), GbkText(*m_price), GbkText(*m_quantity), {}};
}

} // namespace vantor
