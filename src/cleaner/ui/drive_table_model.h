#pragma once

#include "cleaner/drive_table.h"

#include <QAbstractTableModel>

#include <vector>

namespace vantor {

// The cleaning start window's drive table as its list shows it: one row a
// drive, ticked when it is the drive marked for cleaning. Columns: the tick,
// the mount point and the drive's state. Texts are GBK inside, shown as Unicode.
class CDriveTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CDriveTableModel)

public:
    enum Column : int { kClean = 0, kRoot = 1, kState = 2 };
    static constexpr int kColumns = 3;

    CDriveTableModel(std::vector<DriveRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows the ticks are drawn from: the clean takes its drive from them too.
    const std::vector<DriveRow>& Rows() const { return m_rows; }

private:
    std::vector<DriveRow> m_rows;
};

} // namespace vantor
