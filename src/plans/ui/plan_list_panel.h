/*
 * Declares the page that lists the plans. Button clicks and cell choices from the view end in its
 * public methods or onCell, which work on the list model and the plan files.
 */
#pragma once

#include "common/install_folder.h"
#include "core/platform.h"
#include "plans/plan_file.h"
#include "plans/ui/plan_dialogs.h"
#include "shell/ui/web_page.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

class QPushButton;

namespace vantor {

class CPlainView;
class CPlanListModel;

// The plan list: the user's plans, new, edit and delete.
class CPlanListPanel final : public QWidget, public IPagePanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlanListPanel)

public:
    // The categories and the prompter are kept by reference and must outlive the panel. openEditor
    // may be empty; editing then does nothing.
    CPlanListPanel(InstallFolder folder, const CCategoryTable& categories, IPrompter& prompter,
        std::function<void(const std::string& entryText)> openEditor, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    int BrowserWidth() const override { return 0; }
    std::string Title() const override;
    bool TitleBeforeFixed() const override { return true; }

    CPlainView& List() const { return *m_list; }
    QPushButton* Button(int id) const;
    PlanDialogs dialogs;

    void FillPlanList();
    void NewPlan(); // 1048
    void EditPlan(); // 1049
    void DeletePlans(); // 1050
    // The first selected row shows a renamed plan's name.
    void ShowRenamed(const std::string& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onCell(int row, int column);

    InstallFolder m_folder;
    const CCategoryTable& m_categories;
    IPrompter& m_prompter;
    std::function<void(const std::string&)> m_openEditor;
    // Handed to CreatePlanFile for each new plan, and kept for the panel's lifetime.
    int m_sequence = 0;
    // Filled by the constructor, which must make every id that resizeEvent places.
    std::map<int, QPushButton*> m_buttons;
    CPlanListModel* m_plans;
    CPlainView* m_list;
};

} // namespace vantor
