#pragma once

#include "core/platform.h"
#include "plans/plan_file.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace vantor {

// The name of a new plan or a plan's new name.
class CPlanNameDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlanNameDlg)

public:
    enum class Mode { New, Rename };
    CPlanNameDlg(Mode mode, const std::string& name, IPrompter& prompter, QWidget* parent = nullptr);

    QLineEdit& NewName() const { return *m_newName; }
    QLineEdit& OldName() const { return *m_oldName; }
    // "保存": the trimmed name cut to 30 bytes; refused when empty or unchanged.
    void Save();
    const std::string& Result() const { return m_result; }

private:
    Mode m_mode;
    std::string m_given;
    IPrompter& m_prompter;
    QLineEdit* m_oldName;
    QLineEdit* m_newName;
    std::string m_result;
};

// The four texts of a new or copied item.
class CPlanItemDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlanItemDlg)

public:
    CPlanItemDlg(const PlanItem& item, const std::vector<std::string>& kinds, QWidget* parent = nullptr);
    // The texts as typed.
    PlanItem Item() const;
    QComboBox& Kind() const { return *m_kind; }
    QLineEdit& Material() const { return *m_material; }
    QLineEdit& Price() const { return *m_price; }
    QLineEdit& Quantity() const { return *m_quantity; }

private:
    QComboBox* m_kind;
    QLineEdit* m_material;
    QLineEdit* m_price;
    QLineEdit* m_quantity;
};

// How the plan windows show their dialogs; tests answer them themselves.
struct PlanDialogs {
    // A name dialog's result, or none when cancelled.
    std::function<bool(CPlanNameDlg&)> name = [](CPlanNameDlg& d) { return d.exec() == QDialog::Accepted; };
    std::function<bool(CPlanItemDlg&)> item = [](CPlanItemDlg& d) { return d.exec() == QDialog::Accepted; };
};

} // namespace vantor
