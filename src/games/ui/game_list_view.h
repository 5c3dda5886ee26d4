#pragma once

#include "gui/styled_list.h"

#include <string>

namespace vantor {

// The columns of the game centre's lists, left to right.
enum class GameListColumn : int { Category = 0, Name = 1, Play = 2, Action = 3, Clear = 4 };

// A game list: five columns (category, name, play, add or delete, clear) in
// the game-list style. `actionTitle` heads column 3, `actionText` fills it.
class GameListView {
public:
    GameListView(const QString& actionTitle, const QString& actionText, QWidget* parent);

    CStyledList& List() const { return *m_list; }

    // A row: category, name and page address (GBK); the action cells are texts.
    void AddRow(const std::string& category, const std::string& name, const std::string& pageUrl);
    std::string Category(int row) const;
    std::string Name(int row) const;
    std::string PageUrl(int row) const;

private:
    CStyledList* m_list;
    QString m_actionText;
};

} // namespace vantor
