#pragma once

#include "cleaner/small_tools.h"
#include "common/install_folder.h"
#include "core/platform.h"
#include "shell/ui/web_page.h"

#include <QDialog>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vantor {

// Where the panel's controls go at a client size: the left column, button
// 1001, the text box 1021 and the strip 1014 (ids as keys).
std::map<int, QRect> CleanerPanelLayout(QSize client, int stripHeight);

// The strip's entries laid out in its client rectangle: an empty rectangle
// for line breaks and for entries below the bottom. `widths` per entry.
std::vector<QRect> LayOutStrip(
    const std::vector<RecommendEntry>& entries, const std::vector<int>& widths, QRect client, int lineHeight);

// The recommended-software strip: a caption and the entries, one of which
// may be selected; the pointer over an entry marks it. From the keyboard the
// arrows choose an entry and Space or Enter presses it.
class CRecommendStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CRecommendStrip)

public:
    static constexpr int kLineHeight = 18;
    static constexpr int kTotalHeight = 72;

    explicit CRecommendStrip(std::vector<RecommendEntry> entries, QWidget* parent = nullptr);

    const std::vector<RecommendEntry>& Entries() const { return m_entries; }
    const std::vector<QRect>& EntryRects() const { return m_rects; }
    int Selected() const { return m_selected; }
    int Hovered() const;

Q_SIGNALS:
    // A press on the strip, after the selection was made (command 1014).
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int entryAt(const QPoint& point) const;
    void layOut();

    std::vector<RecommendEntry> m_entries;
    std::vector<QRect> m_rects;
    std::vector<bool> m_hover;
    int m_selected = -1;
    QTimer* m_hoverTimer;
};

// The fast-shutdown window.
class CFastShutdownDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CFastShutdownDlg)

public:
    CFastShutdownDlg(IPlatform& platform, IPrompter& prompter, QWidget* parent = nullptr);
    // 1017 (fast) and 1018 (restore): the registry values, the system's own
    // settings, then the message whatever the writes returned.
    void Apply(bool fast);

private:
    IPlatform& m_platform;
    IPrompter& m_prompter;
};

// The system tools' panel: a column of buttons that open the cleaning, batch
// and find windows, run the small tools and companions, a text box and the
// recommended-software strip. Hosted by a page of the main window.
class CCleanerPanel final : public QWidget, public IPagePanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CCleanerPanel)

public:
    // What the panel's buttons reach outside it.
    struct Actions {
        std::function<void()> openCleanStart; // 1001, 1010
        std::function<void()> openBatchSetup; // 1008
        std::function<void()> openFindSetup; // 1013
        std::function<void()> openFastShutdown; // 1007
        std::function<void()> showAbout; // 1020
        std::function<void(const Companion&)> runCompanion; // 1011, 1012, 1014
    };

    // `programFolder`: the installation; `website`: for the version message.
    CCleanerPanel(InstallFolder programFolder, std::string website, std::vector<RecommendEntry> recommended,
        IPlatform& platform, IPrompter& prompter, Actions actions, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    int BrowserWidth() const override { return 0; }
    std::string Title() const override;
    bool TitleBeforeFixed() const override { return true; }

    QPushButton* Button(int id) const;
    CRecommendStrip& Strip() const { return *m_strip; }
    QPlainTextEdit& TextBox() const { return *m_text; }

    // A tool program of the program folder, or `missing` when it is not there.
    void RunToolProgram(const ToolProgram& tool, const std::string& missing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onButton(int id);

    InstallFolder m_programFolder;
    std::string m_website;
    IPlatform& m_platform;
    IPrompter& m_prompter;
    Actions m_actions;
    std::map<int, QPushButton*> m_buttons;
    QPlainTextEdit* m_text;
    CRecommendStrip* m_strip;
};

} // namespace vantor
