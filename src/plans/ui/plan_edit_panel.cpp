/*
 * Keeps a plan, its item list and a set of entry fields in step. A chosen row is copied into the
 * fields, typed changes go through the item model into the plan, and the total and note are then
 * read back from it. m_tracking separates the two directions: while it is false, text that the
 * code itself puts into the fields is not taken as an edit. Adding, deleting and renaming save at
 * once, while field edits and moves wait for the save button or for PageClosing.
 */
#include "plans/ui/plan_edit_panel.h"

#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "core/theme.h"
#include "gui/plain_view.h"
#include "gui/qt_text.h"
#include "gui/theme_fonts.h"
#include "plans/ui/plan_item_model.h"
#include "plans/ui/plan_widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace vantor {

namespace {
using Column = CPlanItemModel::Column;
} // namespace

// The category table and the prompter are held by reference, so both must outlive the panel. The
// item model refers to m_plan and the fields take m_group as parent, so those two members must
// stay declared ahead of their users.
CPlanEditPanel::CPlanEditPanel(const std::string& entryText, int browserWidth, InstallFolder folder,
    const CCategoryTable& categories, IPrompter& prompter, Hooks hooks, QWidget* parent)
    : QWidget(parent),
      m_plan(entryText, categories),
      m_browserWidth(browserWidth),
      m_folder(std::move(folder)),
      m_categories(categories),
      m_prompter(prompter),
      m_hooks(std::move(hooks)),
      m_nameLabel(new QLineEdit(this)),
      m_items(new CPlanItemModel(m_plan, this)),
      m_list(new CPlainView({40, 60, 120, 50, 120, 80, 80, 80}, {}, this)),
      m_group(new QGroupBox(QString::fromUtf8("编辑"), this)),
      m_kind(EditableChoice(m_group)),
      m_material(new QLineEdit(m_group)),
      m_price(new QLineEdit(m_group)),
      m_quantity(new QLineEdit(m_group)),
      m_total(new QLineEdit(m_group)),
      m_detail(new QPushButton(QString::fromUtf8("查看详细"), m_group)),
      m_kindTimer(new QTimer(this))
{
    UseThemeBackground(this);
    m_nameLabel->setReadOnly(true);
    m_nameLabel->setObjectName(QStringLiteral("1061"));
    m_list->setObjectName(QStringLiteral("1009"));
    m_list->setModel(m_items);
    m_kind->setObjectName(QStringLiteral("1067"));
    m_total->setReadOnly(true);
    m_detail->hide();
    // Qt makes the first item added to an empty combo box current, which would show its text; the
    // edit text is therefore cleared after the loop. No signal is connected yet, so neither step
    // counts as an edit.
    for (const std::string& k : m_categories.Names())
        m_kind->addItem(FromGbk(k));
    m_kind->setEditText(QString());
    MakeIdButton(m_buttons, 1065, "修改方案名称", this);
    MakeIdButton(m_buttons, 1066, "生成结果报表", this);
    const std::pair<int, const char*> rowButtons[] = {{1056, "保存修改"}, {1057, "复制本项"}, {1048, "新增项目"},
        {1050, "删除选中项"}, {1059, "上移"}, {1060, "下移"}};
    for (const auto& [id, t] : rowButtons)
        MakeIdButton(m_buttons, id, t, m_group);
    // The order here must match the fields array in resizeEvent, which places label i beside field
    // i.
    const std::pair<const char*, QWidget*> labelled[] = {{"装修内容", m_kind}, {"材料/型号/说明", m_material},
        {"单价", m_price}, {"数量", m_quantity}, {"总计", m_total}};
    for (const auto& [t, field] : labelled) {
        m_labels.push_back(new QLabel(QString::fromUtf8(t), m_group));
        m_labels.back()->setBuddy(field); // names the field for a screen reader
    }
    m_nameLabel->setAccessibleName(QString::fromUtf8("方案名称"));
    m_kindTimer->setSingleShot(true);
    m_kindTimer->setInterval(100);

    connect(m_list, &CPlainView::CellChosen, this, [this](int row, int column) { SelectRow(row, column); });
    // The user's edit of a field changes the selected item (a price or
    // quantity normalised, with its total).
    const auto editsField = [this](QLineEdit* edit, PlanField field) {
        // textChanged also fires for setText, so the m_tracking test is what stops SelectRow from
        // writing a row's own texts back as edits. The row is looked up at each change, not when
        // connecting.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, field] {
            const int row = selectedRow();
            if (!m_tracking || row < 0)
                return;
            m_items->Edit(row, field, GbkText(*edit));
            // The total is read back after the edit because the plan works it out; a material text
            // has no part in it.
            if (field != PlanField::Material)
                m_total->setText(FromGbk(m_items->Item(row).total));
            titleMayChange();
        });
    };
    editsField(m_material, PlanField::Material);
    editsField(m_price, PlanField::Price);
    editsField(m_quantity, PlanField::Quantity);
    connect(m_kind, &QComboBox::editTextChanged, this, [this] { kindChanged(); });
    // A choice from the drop-down is read again when the 100 ms timer fires. Choosing again within
    // that time restarts the timer, so one late reading follows the last choice.
    connect(m_kind, &QComboBox::activated, this, [this] { m_kindTimer->start(); });
    connect(m_kindTimer, &QTimer::timeout, this, [this] { kindChanged(); });
    connect(m_detail, &QPushButton::clicked, this, [this] { ShowCategoryDetail(selectedRow()); });
    connect(m_buttons[1056], &QPushButton::clicked, this, &CPlanEditPanel::SaveNow);
    connect(m_buttons[1057], &QPushButton::clicked, this, [this] { AddItem(true); });
    connect(m_buttons[1048], &QPushButton::clicked, this, [this] { AddItem(false); });
    connect(m_buttons[1050], &QPushButton::clicked, this, &CPlanEditPanel::DeleteMarked);
    connect(m_buttons[1059], &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_buttons[1060], &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(m_buttons[1065], &QPushButton::clicked, this, &CPlanEditPanel::Rename);
    connect(m_buttons[1066], &QPushButton::clicked, this, &CPlanEditPanel::Report);

    m_nameLabel->setText(QString::fromUtf8("方案名称:") + FromGbk(m_plan.Name()));
    // Set last, so that nothing done while building the panel can reach the plan as an edit.
    m_tracking = true;
}

void CPlanEditPanel::PageClosing()
{
    // Nothing can be asked any more: what could not be saved is said where it
    // can still be read.
    if (!m_plan.SaveIfChanged())
        std::fprintf(stderr, "vantorhub: a plan's changes could not be saved as its page closed\n");
}

// An id that was never made throws std::out_of_range instead of adding a null button to the map.
QPushButton* CPlanEditPanel::Button(int id) const { return m_buttons.at(id); }

void CPlanEditPanel::titleMayChange()
{
    // Calling an empty std::function throws, and this one stays empty until TellTitleChanges has
    // been called.
    if (m_titleChanged)
        m_titleChanged();
}

int CPlanEditPanel::selectedRow() const { return m_list->SelectedRow(); }

void CPlanEditPanel::showDetail(const std::string& note)
{
    // The button carries the item's note as its caption and is hidden when the note is empty.
    m_detail->setText(FromGbk(note));
    m_detail->setVisible(!note.empty());
}

void CPlanEditPanel::SelectRow(int row, int column)
{
    if (row < 0 || row >= m_items->rowCount())
        return;
    m_list->selectRow(row);
    // Tracking stays off until all fields are filled; otherwise the first setText would already
    // edit the row from half-filled fields.
    m_tracking = false;
    const PlanItem& item = m_items->Item(row);
    // Both numbers are taken before NormaliseNumbers runs, so the fields get the stored texts. An
    // empty price shows as 0.00 and an empty quantity as 1.
    const QString price = FromGbk(item.price);
    const QString quantity = FromGbk(item.quantity);
    m_kind->setEditText(FromGbk(item.kind));
    m_material->setText(FromGbk(item.material));
    m_price->setText(price.isEmpty() ? QStringLiteral("0.00") : price);
    m_quantity->setText(quantity.isEmpty() ? QStringLiteral("1") : quantity);
    // The fields show the numbers as stored; the row takes their normal form
    // (not a change of the plan).
    m_items->NormaliseNumbers(row);
    m_total->setText(FromGbk(m_items->Item(row).total));
    showDetail(m_items->Item(row).note);
    m_tracking = true;
    // Only now does the clicked column matter: the tick column toggles the row's tick and the note
    // column opens the category's page. The default column 2 does neither.
    if (column == Column::kMark)
        m_items->ToggleTick(row);
    else if (column == Column::kNote)
        ShowCategoryDetail(row);
}

void CPlanEditPanel::kindChanged()
{
    const int row = selectedRow();
    if (!m_tracking || row < 0)
        return;
    m_items->Edit(row, PlanField::Kind, ToGbk(m_kind->currentText()));
    // The note is fetched again after the edit, since a new kind may bring another note with it.
    showDetail(m_items->Item(row).note);
    titleMayChange();
}

bool CPlanEditPanel::SaveNow()
{
    // Clean only once the plan is on the disk: a plan that could not be
    // saved keeps its mark, says so, and is tried again as the page closes.
    const bool saved = m_plan.Save();
    // The title is told whether or not the save worked, and before the message, so the caption is
    // already up to date when a failure is reported.
    titleMayChange();
    if (!saved)
        m_prompter.ShowMessage(Gbk("方案保存失败,请检查方案文件夹是否可写"));
    return saved;
}

void CPlanEditPanel::AddItem(bool copy)
{
    PlanItem start;
    if (copy) {
        const int row = selectedRow();
        if (row < 0)
            return;
        // This is a copy of the item, so the defaults filled in below go to the dialog and leave
        // the original row alone.
        start = m_items->Item(row);
        if (start.price.empty())
            start.price = "0.00";
        if (start.quantity.empty())
            start.quantity = "1";
    }
    CPlanItemDlg dialog(start, m_categories.Names(), this);
    if (!dialogs.item(dialog))
        return;
    m_items->Append(dialog.Item());
    // Append puts the item last, so its row is the new count less one: with four items afterwards,
    // row 3.
    const int row = m_items->rowCount() - 1;
    m_list->scrollTo(m_items->index(row, 0));
    showDetail(m_items->Item(row).note);
    (void)SaveNow(); // a save that fails has said so and keeps the plan marked unsaved
}

void CPlanEditPanel::DeleteMarked()
{
    // Works on the ticked rows, not the selected one. With none ticked, the user is told and
    // nothing is saved.
    if (!m_items->RemoveTicked()) {
        m_prompter.ShowMessage(Gbk("请选中要删除的项目"));
        return;
    }
    (void)SaveNow(); // as above
}

void CPlanEditPanel::MoveSelected(int by)
{
    const int row = selectedRow();
    const int to = row + by;
    // The row needs its own test: with nothing selected, -1 moved by +1 gives 0, which would pass
    // as a destination. Moving the first row up or the last one down does nothing.
    if (row < 0 || to < 0 || to >= m_items->rowCount())
        return;
    m_items->Move(row, to);
    // The selection follows the item to its new row, so the fields below still belong to the
    // selected item and need no refill.
    m_list->selectRow(to);
    m_list->setFocus();
    m_list->scrollTo(m_items->index(to, 0));
    titleMayChange();
}

void CPlanEditPanel::Rename()
{
    CPlanNameDlg dialog(CPlanNameDlg::Mode::Rename, m_plan.Name(), m_prompter, this);
    if (!dialogs.name(dialog))
        return;
    m_plan.Rename(dialog.Result());
    m_nameLabel->setText(QString::fromUtf8("方案名称:") + FromGbk(m_plan.Name()));
    (void)SaveNow(); // as above: the page takes the new name either way
    // The plan list is told even when the save failed, because the plan in memory already has the
    // new name.
    if (m_hooks.renamed)
        m_hooks.renamed(m_plan.Name());
}

void CPlanEditPanel::Report()
{
    const NativePath path = WriteReport(m_folder, m_plan.Name(), m_plan.Items());
    // An empty path means there is no report to show, so no page is opened.
    if (!path.empty() && m_hooks.openPage)
        m_hooks.openPage(path.DisplayGbk());
}

void CPlanEditPanel::ShowCategoryDetail(int row)
{
    if (row < 0 || row >= m_items->rowCount())
        return;
    const std::string kind = m_items->Item(row).kind;
    const std::string readme = m_categories.LookupCategory(kind, "readme");
    const std::string flag = m_categories.LookupCategory(kind, "flag");
    const std::string url = m_categories.LookupCategory(kind, "url");
    // A page opens only if the category has a readme, its flag is exactly "URL" and its url is not
    // empty; otherwise the click has no effect.
    if (!readme.empty() && flag == "URL" && !url.empty() && m_hooks.openPage)
        m_hooks.openPage(url);
}

void CPlanEditPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_nameLabel->setGeometry(3, 10, 200, 18);
    m_buttons[1065]->setGeometry(208, 8, 90, 22);
    m_buttons[1066]->setGeometry(303, 8, 90, 22);
    // The list takes what the fixed parts leave. At a height of 600 it is 350 high and ends at
    // 385, and the group runs from 425 to 597. The max calls keep a small panel from giving
    // negative sizes.
    m_list->setGeometry(3, 35, std::max(w - 6, 0), std::max(h - 35 - 215, 0));
    m_group->setGeometry(3, h - 175, std::max(w - 6, 0), 172);
    // Labels and fields in rows inside the group box, the buttons below them.
    const int fieldLeft = 110;
    QWidget* fields[] = {m_kind, m_material, m_price, m_quantity, m_total};
    for (int i = 0; i < 5; ++i) {
        m_labels[static_cast<std::size_t>(i)]->setGeometry(10, 18 + i * 24, 95, 22);
        fields[i]->setGeometry(fieldLeft, 18 + i * 24, i == 1 ? 300 : 200, 22);
    }
    // Sits in the material row (i = 1), 5 pixels right of that field, which is 300 wide where the
    // others are 200.
    m_detail->setGeometry(fieldLeft + 305, 18 + 24, 60, 22);
    int x = 10;
    for (int id : {1056, 1057, 1048, 1050, 1059, 1060}) {
        // The buttons start at 142, below the last field row at 114, and 83 apart. Each id must
        // have been made in the constructor, because indexing the map with an unknown one would
        // add a null pointer.
        m_buttons[id]->setGeometry(x, 18 + 5 * 24 + 4, 78, 22);
        x += 83;
    }
}

} // namespace vantor
