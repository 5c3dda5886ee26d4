#pragma once

#include "games/search.h"
#include "gui/styled_view.h"

#include <QAbstractTableModel>

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

struct PersonalGameEntry;

// The columns of the game centre's lists, left to right.
enum class GameListColumn : int { Category = 0, Name = 1, Play = 2, Action = 3, Clear = 4 };

// The rows of a game list: the games a search found (the catalogue's own
// records, none copied) or the entries of a personal list (copied: such lists
// are short and change while shown). Texts are made for the rows painted.
class GameListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GameListModel)

public:
    GameListModel(const QString& actionTitle, const QString& actionText, QObject* parent);

    void ShowFound(GameRows rows);
    void ShowEntries(const std::vector<const PersonalGameEntry*>& entries);
    void RemoveRow(int row);

    // A row's fields as the list holds them (GBK); empty past the last row.
    std::string_view Category(int row) const;
    std::string_view Name(int row) const;
    std::string_view PageUrl(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Own {
        std::string category;
        std::string name;
        std::string pageUrl;
    };
    bool valid(int row) const { return row >= 0 && row < rowCount(); }

    QStringList m_titles;
    QString m_actionText;
    GameRows m_found;
    std::vector<Own> m_own;
    bool m_showsOwn = false;
};

// A game list: five columns (category, name, play, add or delete, clear) in
// the game-list style. `actionTitle` heads column 3, `actionText` fills it.
class GameListView {
public:
    GameListView(const QString& actionTitle, const QString& actionText, QWidget* parent);

    CStyledView& List() const { return *m_list; }
    GameListModel& Model() const { return *m_model; }

    std::string Category(int row) const { return std::string(m_model->Category(row)); }
    std::string Name(int row) const { return std::string(m_model->Name(row)); }
    std::string PageUrl(int row) const { return std::string(m_model->PageUrl(row)); }

private:
    CStyledView* m_list;
    GameListModel* m_model;
};

} // namespace vantor
