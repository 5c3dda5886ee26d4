#pragma once

#include "common/install_folder.h"
#include "core/platform.h"
#include "plans/plan_document.h"
#include "plans/plan_file.h"
#include "plans/ui/plan_dialogs.h"
#include "shell/ui/web_page.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vantor {

class CPlainView;
class CPlanItemModel;

// The plan editor: a plan's items in a list, the selected one's fields
// below, and the buttons that change, move, save and report them.
class CPlanEditPanel final : public QWidget, public IPagePanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlanEditPanel)

public:
    struct Hooks {
        std::function<void(const std::string& address)> openPage;
        std::function<void(const std::string& name)> renamed; // the plan list's row
    };

    CPlanEditPanel(const std::string& entryText, int browserWidth, InstallFolder folder,
        const CCategoryTable& categories, IPrompter& prompter, Hooks hooks, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    int BrowserWidth() const override { return m_browserWidth; }
    std::string Title() const override { return PageCaption(); }
    bool TitleBeforeFixed() const override { return true; }

    // A plan with changes is saved as its page closes.
    void PageClosing() override;

    std::string PageCaption() const { return m_plan.Caption(); }
    bool Dirty() const { return m_plan.Dirty(); }
    const NativePath& PlanPath() const { return m_plan.Path(); }
    // The plan shown, whole; it changes through the editor's item model.
    const PlanDocument& Plan() const { return m_plan; }
    CPlainView& List() const { return *m_list; }
    CPlanItemModel& ItemModel() const { return *m_items; }
    QPushButton* Button(int id) const;
    QComboBox& Kind() const { return *m_kind; }
    QLineEdit& Material() const { return *m_material; }
    QLineEdit& Price() const { return *m_price; }
    QLineEdit& Quantity() const { return *m_quantity; }
    QLineEdit& Total() const { return *m_total; }
    QPushButton& Detail() const { return *m_detail; }
    PlanDialogs dialogs;

    // The caption changes (a search, a plan marked changed, saved or renamed).
    void TellTitleChanges(std::function<void()> changed) override { m_titleChanged = std::move(changed); }

public:
    // A click on a row: its texts into the fields (normalised, not dirty).
    void SelectRow(int row, int column = 2);
    // False (the plan still marked changed, the user told) when it could not be saved.
    [[nodiscard]] bool SaveNow(); // 1056
    void AddItem(bool copy); // 1048, 1057
    void DeleteMarked(); // 1050
    void MoveSelected(int by); // 1059 (-1), 1060 (+1)
    void Rename(); // 1065
    void Report(); // 1066
    void ShowCategoryDetail(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> m_titleChanged;
    // After a change that may have marked the plan or cleared its mark.
    void titleMayChange();
    int selectedRow() const;
    void showDetail(const std::string& note);
    void kindChanged();

    PlanDocument m_plan;
    int m_browserWidth;
    InstallFolder m_folder;
    const CCategoryTable& m_categories;
    IPrompter& m_prompter;
    Hooks m_hooks;
    bool m_tracking = false;
    std::map<int, QPushButton*> m_buttons;
    QLineEdit* m_nameLabel;
    CPlanItemModel* m_items;
    CPlainView* m_list;
    QGroupBox* m_group;
    QComboBox* m_kind;
    QLineEdit* m_material;
    QLineEdit* m_price;
    QLineEdit* m_quantity;
    QLineEdit* m_total;
    QPushButton* m_detail;
    QTimer* m_kindTimer;
    std::vector<QLabel*> m_labels;
};

} // namespace vantor
