/*
 * Feeds a table of games from one of two sources: the rows of a search or the entries of a
 * personal list. m_showsOwn says which one is current, and row count, texts and removal all follow
 * it. Showing either source empties the other inside a model reset, so an attached view never
 * reads a mixture. Texts stay in GBK in the accessors and become Qt strings only in data().
 */
#include "games/ui/game_list_view.h"

#include "games/personal_list.h"
#include "gui/qt_text.h"

namespace vantor {

// The titles must stand in the order of GameListColumn's values: headerData indexes them by
// section, while data() casts the column number to that enum. Their number is also the column
// count.
GameListModel::GameListModel(const QString& actionTitle, const QString& actionText, QObject* parent)
    : QAbstractTableModel(parent),
      m_titles({QString::fromUtf8("游戏分类"), QString::fromUtf8("游戏名称"), QString::fromUtf8("打开游戏"),
          actionTitle, QString::fromUtf8("清除数据")}),
      m_actionText(actionText)
{
}

void GameListModel::ShowFound(GameRows rows)
{
    beginResetModel();
    // The rows point into the catalogue's lists, so the catalogue must outlive what is shown here.
    m_found = std::move(rows);
    m_own.clear();
    m_showsOwn = false;
    endResetModel();
}

// Keeps the order given. The pointers are followed unchecked, so none may be null.
void GameListModel::ShowEntries(const std::vector<const PersonalGameEntry*>& entries)
{
    beginResetModel();
    m_found = GameRows();
    m_own.clear();
    m_own.reserve(entries.size());
    for (const PersonalGameEntry* e : entries)
        m_own.push_back({e->category, e->name, e->pageUrl});
    m_showsOwn = true;
    endResetModel();
}

void GameListModel::RemoveRow(int row)
{
    // Only a personal list's rows are ever taken out.
    if (!m_showsOwn || !valid(row))
        return;
    // First and last are the same row, as in (3, 3) for row 3. Later rows then move up by one, so
    // row numbers noted earlier no longer fit.
    beginRemoveRows({}, row, row);
    m_own.erase(m_own.begin() + row);
    endRemoveRows();
}

// A row out of range gives an empty text. Use the view before the model's rows next change.
std::string_view GameListModel::Category(int row) const
{
    if (!valid(row))
        return {};
    return m_showsOwn ? std::string_view(m_own[static_cast<std::size_t>(row)].category)
                      : m_found[static_cast<std::size_t>(row)]->Category();
}

std::string_view GameListModel::Name(int row) const
{
    if (!valid(row))
        return {};
    return m_showsOwn ? std::string_view(m_own[static_cast<std::size_t>(row)].name)
                      : m_found[static_cast<std::size_t>(row)]->Name();
}

std::string_view GameListModel::PageUrl(int row) const
{
    if (!valid(row))
        return {};
    return m_showsOwn ? std::string_view(m_own[static_cast<std::size_t>(row)].pageUrl)
                      : m_found[static_cast<std::size_t>(row)]->PageUrl();
}

int GameListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_showsOwn ? m_own.size() : m_found.size());
}

int GameListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant GameListModel::data(const QModelIndex& index, int role) const
{
    // Other roles, such as tooltips or colours, get an empty value, which leaves them to the
    // view's defaults.
    if (role != Qt::DisplayRole || !index.isValid() || !valid(index.row()))
        return {};
    switch (static_cast<GameListColumn>(index.column())) {
    case GameListColumn::Category: return FromGbk(Category(index.row()));
    case GameListColumn::Name: return FromGbk(Name(index.row()));
    case GameListColumn::Play: return QString::fromUtf8("打开游戏");
    case GameListColumn::Action: return m_actionText;
    case GameListColumn::Clear: return QString::fromUtf8("清空");
    }
    return {};
}

QVariant GameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titles.size())
        return {};
    return m_titles[section];
}

// The list is the model's parent, so it must be initialised first, and Qt deletes the model along
// with it; setModel alone would not take ownership.
GameListView::GameListView(const QString& actionTitle, const QString& actionText, QWidget* parent)
    : m_list(new CStyledView({80, 400, 100, 70, 70}, parent)),
      m_model(new GameListModel(actionTitle, actionText, m_list))
{
    m_list->setModel(m_model);
}

} // namespace vantor
