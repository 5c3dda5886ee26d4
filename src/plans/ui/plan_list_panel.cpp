/*
 * Lists the plans found in the install folder and lets the user create, open and delete them. The
 * list is read from the folder on construction and after a new plan. Editing is left to the
 * callback, which gets the row's entry text, and deleting goes by ticks instead of the selection.
 */
#include "plans/ui/plan_list_panel.h"

#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "gui/plain_view.h"
#include "gui/theme_fonts.h"
#include "plans/ui/plan_list_model.h"
#include "plans/ui/plan_widgets.h"

#include <QPushButton>

namespace vantor {

CPlanListPanel::CPlanListPanel(InstallFolder folder, const CCategoryTable& categories, IPrompter& prompter,
    std::function<void(const std::string&)> openEditor, QWidget* parent)
    : QWidget(parent),
      m_folder(std::move(folder)),
      m_categories(categories),
      m_prompter(prompter),
      m_openEditor(std::move(openEditor)),
      m_plans(new CPlanListModel(this)),
      m_list(new CPlainView({40, 60, 300}, {}, this))
{
    UseThemeBackground(this);
    m_list->setModel(m_plans);
    m_list->setObjectName(QStringLiteral("1051"));
    connect(MakeIdButton(m_buttons, 1048, "新建方案", this), &QPushButton::clicked, this, &CPlanListPanel::NewPlan);
    connect(MakeIdButton(m_buttons, 1049, "编辑方案", this), &QPushButton::clicked, this, &CPlanListPanel::EditPlan);
    connect(MakeIdButton(m_buttons, 1050, "删除方案", this), &QPushButton::clicked, this, &CPlanListPanel::DeletePlans);
    connect(m_list, &CPlainView::CellChosen, this, &CPlanListPanel::onCell);
    // A double click takes the same path as the edit button, including its check for a selection.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { EditPlan(); });
    // Comes last, since it needs the model made above.
    FillPlanList();
}

std::string CPlanListPanel::Title() const { return Gbk("装修预算"); }
QPushButton* CPlanListPanel::Button(int id) const { return m_buttons.at(id); }

// Reads the folder again and replaces all rows, so ticks and selection are lost.
void CPlanListPanel::FillPlanList() { m_plans->Fill(ListPlans(m_folder)); }

void CPlanListPanel::NewPlan()
{
    CPlanNameDlg dialog(CPlanNameDlg::Mode::New, Gbk("新任务"), m_prompter, this);
    if (!dialogs.name(dialog))
        return;
    CreatePlanFile(m_folder, dialog.Result(), m_categories, m_sequence);
    FillPlanList();
}

void CPlanListPanel::EditPlan()
{
    const int row = m_list->currentIndex().row();
    // Both tests are needed: Qt can keep a current index while nothing is selected, and without a
    // current index the row is -1.
    if (row < 0 || !m_list->selectionModel()->hasSelection()) {
        m_prompter.ShowMessage(Gbk("请选择要编辑的方案"));
        return;
    }
    if (m_openEditor)
        m_openEditor(m_plans->EntryText(row));
}

void CPlanListPanel::DeletePlans()
{
    bool any = false;
    bool kept = false;
    // Goes from the last row to the first, so dropping one leaves the indexes of those still to be
    // checked unchanged.
    for (int row = m_plans->rowCount() - 1; row >= 0; --row) {
        if (!m_plans->IsTicked(row))
            continue;
        any = true;
        // A plan whose file stays (a folder that refuses it) stays listed.
        if (!DeletePlanFile(m_plans->EntryText(row))) {
            kept = true;
            continue;
        }
        // Reached only after the file was deleted. With three ticked and one refused, two rows go,
        // the refused one stays ticked, and the message about kept plans follows.
        m_plans->Drop(row);
    }
    if (!any)
        m_prompter.ShowMessage(Gbk("请选中要删除的方案"));
    else if (kept)
        m_prompter.ShowMessage(Gbk("有方案无法删除, 它们仍在列表中"));
}

void CPlanListPanel::ShowRenamed(const std::string& name)
{
    const int row = m_list->currentIndex().row();
    // Without a current row there is nothing to relabel, and SetName does not check its row.
    if (row >= 0)
        m_plans->SetName(row, name);
}

// A click on any row's tick column ticks or unticks the current row.
void CPlanListPanel::onCell(int row, int column)
{
    const int current = m_list->currentIndex().row();
    if (row >= 0 && column == CPlanListModel::kMark && current >= 0)
        m_plans->ToggleTick(current);
}

void CPlanListPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    int x = 3;
    for (int id : {1048, 1049, 1050}) {
        // The buttons stand at 3, 76 and 149, each 68 wide with a gap of 5.
        m_buttons[id]->setGeometry(x, 8, 68, 22);
        x += 73;
    }
    m_list->setGeometry(3, 35, std::max(width() - 6, 0), std::max(height() - 38, 0));
}

} // namespace vantor
