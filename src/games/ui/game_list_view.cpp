#include "games/ui/game_list_view.h"

#include "gui/qt_text.h"

namespace vantor {

namespace {

constexpr int column(GameListColumn c) { return static_cast<int>(c); }

} // namespace

GameListView::GameListView(const QString& actionTitle, const QString& actionText, QWidget* parent)
    : m_list(new CStyledList(CStyledList::Style::GameList,
          {{QString::fromUtf8("游戏分类"), 80}, {QString::fromUtf8("游戏名称"), 400},
              {QString::fromUtf8("打开游戏"), 100}, {actionTitle, 70}, {QString::fromUtf8("清除数据"), 70}},
          parent)),
      m_actionText(actionText)
{
}

void GameListView::AddRow(const std::string& category, const std::string& name, const std::string& pageUrl)
{
    const int row = m_list->AddRow({FromGbk(category), FromGbk(name), QString::fromUtf8("打开游戏"), m_actionText,
        QString::fromUtf8("清空")});
    m_list->SetCellBytes(row, column(GameListColumn::Category), category);
    m_list->SetCellBytes(row, column(GameListColumn::Name), name);
    m_list->SetCellBytes(row, column(GameListColumn::Play), pageUrl);
}

std::string GameListView::Category(int row) const { return m_list->CellBytes(row, column(GameListColumn::Category)); }
std::string GameListView::Name(int row) const { return m_list->CellBytes(row, column(GameListColumn::Name)); }
std::string GameListView::PageUrl(int row) const { return m_list->CellBytes(row, column(GameListColumn::Play)); }

} // namespace vantor
