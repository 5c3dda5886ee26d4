#pragma once

#include <QTableWidget>

#include <string>
#include <vector>

namespace vantor {

// The game lists of the game centre: five columns (category, name, play,
// add or delete, clear), rows 20 pixels high, drawn in the game-list style.
class CStyledList final : public QTableWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CStyledList)

public:
    static constexpr int kRowHeight = 20;

    // The columns, left to right.
    enum class Column : int { Category = 0, Name = 1, Play = 2, Action = 3, Clear = 4 };
    static constexpr int kColumnCount = 5;

    CStyledList(const QStringList& headers, const QString& actionText, QWidget* parent = nullptr);

    // A row: category, name and page URL (GBK); the action cells are drawn.
    void AddRow(const std::string& category, const std::string& name, const std::string& pageUrl);
    std::string Category(int row) const;
    std::string Name(int row) const;
    std::string PageUrl(int row) const;

Q_SIGNALS:
    // A click on a cell of a row, with the column under the pointer.
    void CellChosen(int row, CStyledList::Column column);

private:
    QString m_actionText;
};

} // namespace vantor
