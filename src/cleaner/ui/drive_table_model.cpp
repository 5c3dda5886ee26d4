/*
 * Answers a Qt view's questions about a list of drives that is moved in at construction and not
 * changed here afterwards. The role is tested first and the column second, so one row gives its
 * tick, mount point and state.
 */
#include "cleaner/ui/drive_table_model.h"

#include "gui/plain_view.h"
#include "gui/qt_text.h"

namespace vantor {

CDriveTableModel::CDriveTableModel(std::vector<DriveRow> rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows))
{
}

QVariant CDriveTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DriveRow& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == kTickRole)
        return index.column() == kClean ? QVariant(row.clean == MarkedForCleaning()) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kRoot: return QString::fromStdString(row.root.Display());
    case kState: return FromGbk(row.state);
    default: return QString(); // the tick column shows only its box
    }
}

QVariant CDriveTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section check guards the title array, whose order must follow Column: section 1 is kRoot
    // and takes the second title.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    static const char* const titles[kColumns] = {"是否清理", "盘符", "状态"};
    return QString::fromUtf8(titles[section]);
}

} // namespace vantor
