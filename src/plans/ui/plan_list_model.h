#pragma once

#include "plans/plan_file.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace vantor {

// The user's plans as the plan list shows them: one row a plan, each with its
// tick (the plans to delete). Columns: the tick, the row number (drawn by the
// view) and the plan's name. Every row keeps its plan entry, whose text names
// the plan's file. Texts are GBK inside, shown as Unicode.
class CPlanListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CPlanListModel)

public:
    enum Column : int { kMark = 0, kNumber = 1, kName = 2 };
    static constexpr int kColumns = 3;

    explicit CPlanListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Drops every row, then lists `plans` in their order, unticked.
    void Fill(std::vector<PlanEntry> plans);
    // The plan entry text of a row: what opens and deletes its plan.
    const std::string& EntryText(int row) const { return m_rows[static_cast<std::size_t>(row)].plan.text; }
    bool IsTicked(int row) const { return m_rows[static_cast<std::size_t>(row)].ticked; }
    void ToggleTick(int row);
    // The name a row shows (GBK); its entry text stays as it was listed.
    void SetName(int row, const std::string& name);
    void Drop(int row);

private:
    struct Row {
        bool ticked = false;
        PlanEntry plan;
    };

    std::vector<Row> m_rows;
};

} // namespace vantor
