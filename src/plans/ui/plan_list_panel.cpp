#include "plans/ui/plan_list_panel.h"

#include "core/charsets.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "gui/qt_text.h"
#include "gui/styled_list.h"
#include "gui/theme_fonts.h"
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
      m_list(new CStyledList(CStyledList::Style::Plain,
          {{QString::fromUtf8("选择"), 40}, {QString::fromUtf8("序号"), 60}, {QString::fromUtf8("方案名称"), 300}},
          this))
{
    UseThemeBackground(this);
    m_list->setObjectName(QStringLiteral("1051"));
    connect(MakeIdButton(m_buttons, 1048, "新建方案", this), &QPushButton::clicked, this, &CPlanListPanel::NewPlan);
    connect(MakeIdButton(m_buttons, 1049, "编辑方案", this), &QPushButton::clicked, this, &CPlanListPanel::EditPlan);
    connect(MakeIdButton(m_buttons, 1050, "删除方案", this), &QPushButton::clicked, this, &CPlanListPanel::DeletePlans);
    connect(m_list, &CStyledList::CellChosen, this, &CPlanListPanel::onCell);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { EditPlan(); });
    FillPlanList();
}

std::string CPlanListPanel::Title() const { return Gbk("装修预算"); }
QPushButton* CPlanListPanel::Button(int id) const { return m_buttons.at(id); }

void CPlanListPanel::FillPlanList()
{
    m_list->setRowCount(0);
    for (const PlanEntry& e : ListPlans(m_folder)) {
        const int row = m_list->AddRow({QString(), QStringLiteral("000000"), FromGbk(e.name)});
        m_list->SetCellBytes(row, 0, e.text);
        m_list->SetTicked(row, false);
    }
}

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
    const int row = m_list->currentRow();
    if (row < 0 || m_list->selectedItems().isEmpty()) {
        m_prompter.ShowMessage(Gbk("请选择要编辑的方案"));
        return;
    }
    if (m_openEditor)
        m_openEditor(m_list->CellBytes(row, 0));
}

void CPlanListPanel::DeletePlans()
{
    bool any = false;
    for (int row = m_list->rowCount() - 1; row >= 0; --row) {
        if (!m_list->IsTicked(row))
            continue;
        DeletePlanFile(m_list->CellBytes(row, 0));
        m_list->removeRow(row);
        any = true;
    }
    if (!any)
        m_prompter.ShowMessage(Gbk("请选中要删除的方案"));
}

void CPlanListPanel::ShowRenamed(const std::string& name)
{
    const int row = m_list->currentRow();
    if (row >= 0)
        m_list->SetCellText(row, 2, FromGbk(name));
}

void CPlanListPanel::onCell(int row, int column)
{
    if (row >= 0 && column == 0 && m_list->currentRow() >= 0)
        m_list->SetTicked(m_list->currentRow(), !m_list->IsTicked(m_list->currentRow()));
}

void CPlanListPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    int x = 3;
    for (int id : {1048, 1049, 1050}) {
        m_buttons[id]->setGeometry(x, 8, 68, 22);
        x += 73;
    }
    m_list->setGeometry(3, 35, std::max(width() - 6, 0), std::max(height() - 38, 0));
}

} // namespace vantor
