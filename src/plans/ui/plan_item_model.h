#pragma once

#include "plans/plan_file.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace vantor {

// A plan's items as the editor's list shows them: one row an item, each with
// its tick. Columns: the tick, the row number (drawn by the view), the kind of
// work, its note, material, price, quantity and total. Texts are GBK inside,
// shown as Unicode.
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

    explicit CPlanItemModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const PlanItem& Item(int row) const { return m_rows[static_cast<std::size_t>(row)].item; }
    std::vector<PlanItem> Items() const;
    bool IsTicked(int row) const { return m_rows[static_cast<std::size_t>(row)].ticked; }

    void Append(const PlanItem& item);
    void SetItem(int row, const PlanItem& item);
    // One field of a row (GBK): kKind, kNote, kMaterial, kPrice, kQuantity or kTotal.
    void SetField(int row, Column column, const std::string& text);
    void ToggleTick(int row);
    // Drops the ticked rows; false when none was ticked.
    [[nodiscard]] bool RemoveTicked();
    // Moves a row to `to`; it comes unticked.
    void Move(int row, int to);

private:
    struct Row {
        bool ticked = false;
        PlanItem item;
    };
    static std::string* field(PlanItem& item, int column);
    static const std::string* field(const PlanItem& item, int column);

    std::vector<Row> m_rows;
};

} // namespace vantor
