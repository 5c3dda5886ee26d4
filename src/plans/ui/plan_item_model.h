#pragma once

#include "plans/plan_document.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace vantor {

// A plan's items as the editor's list shows them: a view over the items of
// its document, which it changes only through the document, telling the
// view of each change. One row an item, each with its tick (the view's
// own, not the plan's). Columns: the tick, the row number (drawn by the
// view), the kind of work, its note, material, price, quantity and total.
// Texts are GBK inside, shown as Unicode.
class CPlanItemModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlanItemModel)

public:
    enum Column : int {
        kMark = 0,
        kNumber = 1,
        kKind = 2,
        kNote = 3,
        kMaterial = 4,
        kPrice = 5,
        kQuantity = 6,
        kTotal = 7
    };
    static constexpr int kColumns = 8;

    // `plan` outlives the model, and changes only through it while it shows it.
    explicit CPlanItemModel(PlanDocument& plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_plan.Count());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const PlanItem& Item(int row) const { return m_plan.Item(static_cast<std::size_t>(row)); }
    bool IsTicked(int row) const;

    // The document's changes, each shown as it is made.
    void Append(const PlanItem& item);
    void Edit(int row, PlanField field, const std::string& text);
    void NormaliseNumbers(int row);
    void ToggleTick(int row);
    // Drops the ticked rows; false when none was ticked.
    [[nodiscard]] bool RemoveTicked();
    // Moves a row to `to`; it comes unticked.
    void Move(int row, int to);

private:
    PlanDocument& m_plan;
    std::vector<bool> m_ticks; // one a row of the document
};

} // namespace vantor
