#pragma once

#include "games/centre_logic.h"
#include "games/ui/game_list_view.h"
#include "shell/ui/web_page.h"

#include <QAbstractButton>
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace vantor {

class CSkinButton;
class IGameHost;

// One item of the home panel: an icon and a title on a light green button.
class CGameItemButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGameItemButton)

public:
    CGameItemButton(GameItem item, QWidget* parent);
    const GameItem& Item() const { return m_item; }
    bool Hot() const { return m_hot; }
    // The title as painted: whole, or cut with an ellipsis where the button ends.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    // Enter presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect textRect() const;

    GameItem m_item;
    // Set when the pointer enters and cleared by the timer, which runs only while this is true.
    bool m_hot = false;
    QTimer* m_timer;
};

// The main page's panel: categories and server items as buttons, a category
// choice, a tag choice and a search box.
class CGameHomePanel final : public QWidget, public IPagePanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGameHomePanel)

public:
    CGameHomePanel(IGameHost& centre, int browserWidth, int itemWidth, int itemHeight);

    QWidget* Widget() override { return this; }
    int BrowserWidth() const override { return m_browserWidth; }
    // The logo, the category choice and a usable search box.
    int MinimumWidth() const override { return kMinimumWidth; }
    QWidget* FocusTarget() override;
    static constexpr int kMinimumWidth = 408;

    // Includes the buttons that the current layout hides.
    const std::vector<CGameItemButton*>& Items() const { return m_items; }
    QLineEdit& SearchBox() const { return *m_search; }
    QComboBox& Categories() const { return *m_categories; }
    QComboBox& Tags() const { return *m_tags; }
    void Search();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutPanel();

    IGameHost& m_centre;
    int m_browserWidth;
    // This and the height below are handed to LayoutItems at every layout, so the constructor's
    // values hold for the panel's whole life.
    int m_itemWidth;
    int m_itemHeight;
    QLabel* m_logo;
    QComboBox* m_categories;
    QLineEdit* m_search;
    CSkinButton* m_searchButton;
    QComboBox* m_tags;
    // Filled once in the constructor and not reordered later, because layoutPanel matches buttons
    // and places by index.
    std::vector<CGameItemButton*> m_items;
};

// A search page's panel: the search box and the list of games found.
class CGameSearchPanel final : public QWidget, public IPagePanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CGameSearchPanel)

public:
    CGameSearchPanel(IGameHost& centre, int browserWidth);

    QWidget* Widget() override { return this; }
    int BrowserWidth() const override { return m_browserWidth; }
    std::string Title() const override { return m_title; }
    bool TitleBeforeFixed() const override { return true; }
    // The logo, the category choice, a usable search box and its button.
    int MinimumWidth() const override { return kMinimumWidth; }
    static constexpr int kMinimumWidth = 493;
    // The games found (the search box is a Tab away).
    QWidget* FocusTarget() override { return &m_games.List(); }

    // Used by the panel's own button and Enter key as well as by callers; it also rewrites the
    // search box and the category choice to match the result.
    void RunSearch(const std::string& keyword, const std::string& category);
    const GameListView& Games() const { return m_games; }
    QLineEdit& SearchBox() const { return *m_search; }
    QComboBox& Categories() const { return *m_categories; }

    // The caption changes (a search, a plan marked changed, saved or renamed).
    void TellTitleChanges(std::function<void()> changed) override { m_titleChanged = std::move(changed); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_titleChanged;
    void onCell(int row, int column);

    IGameHost& m_centre;
    int m_browserWidth;
    // GBK bytes, not Unicode text.
    std::string m_title;
    QLabel* m_logo;
    QComboBox* m_categories;
    QLineEdit* m_search;
    CSkinButton* m_searchButton;
    GameListView m_games;
};

// The favourites or the recently played games of a game page.
class CMyGamesPanel final : public QWidget, public IPagePanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMyGamesPanel)

public:
    CMyGamesPanel(IGameHost& centre, int browserWidth);

    QWidget* Widget() override { return this; }
    int BrowserWidth() const override { return m_browserWidth; }

    QWidget* FocusTarget() override { return &m_games.List(); }

    // Only `listName` has an effect. The rows are copies, so a list that changes elsewhere shows
    // its new state only after another Fill.
    void Fill(const std::string& keyword, const std::string& listName);
    const std::string& ListName() const { return m_listName; }
    const GameListView& Games() const { return m_games; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onCell(int row, int column);
    // Writing `class` here also declares the type in this namespace, so no separate forward
    // declaration is needed.
    class CPersonalGameList* shownList() const;

    IGameHost& m_centre;
    int m_browserWidth;
    // Decides which list a delete acts on, so it must keep naming the list whose rows are shown.
    std::string m_listName;
    GameListView m_games;
};

} // namespace vantor
