#pragma once

#include "core/platform.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace vantor {

// How a folder is chosen from the file system: a dialog with a title, the
// chosen folder (empty when cancelled). Tests put a stand-in here.
using FolderChooser = std::function<QString(QWidget* owner, const QString& title)>;
FolderChooser& ActiveFolderChooser();

// The chosen folder with a separator at its end, or empty.
QString ChooseFolder(QWidget* owner, const QString& title);

// The add-folder dialog: a folder typed or chosen. Its result is trimmed and
// ends with '/', or is empty.
class CAddFolderDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CAddFolderDlg)

public:
    explicit CAddFolderDlg(QWidget* parent = nullptr);

    QLineEdit& FolderBox() const { return *m_folder; }
    void Browse(); // 1028
    void Confirm(); // 1047
    const QString& Result() const { return m_result; }

private:
    QLineEdit* m_folder;
    QString m_result;
};

// The result of a folder text typed in: trimmed, '/' added when missing.
QString NormalisedFolder(const QString& typed);

// Appends a folder to the list box unless a line equals it exactly (letter
// case counts), and selects it. False when it was there already or empty.
[[nodiscard]] bool AppendFolder(QListWidget& list, const QString& folder);
// Shows the add-folder dialog and appends its result.
void AddFolder(QListWidget& list, QWidget* owner);
// Removes the selected line; with none, says so.
void RemoveFolder(QListWidget& list, IPrompter& prompter);
// The list box's lines (GBK).
std::vector<std::string> FolderLines(const QListWidget& list);

// What the two setup windows share: the settings file, the folder list box
// 1023 with its buttons 1025 "增加目录" and 1026 "删除目录" (AddFolder and
// RemoveFolder) and the extension box 1027. Enter presses the window's main
// button, Escape closes it.
class CToolSetupDlg : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CToolSetupDlg)

public:
    QListWidget& Folders() const { return *m_folders; }
    QLineEdit& Extensions() const { return *m_extensions; }

    // How the list window is shown (modally by default); tests replace it.
    std::function<void()> showList;

protected:
    CToolSetupDlg(
        NativePath settingsFile, IPlatform& platform, IPrompter& prompter, const char* caption, QWidget* parent);

    // Adds the title, the folder list with its buttons and the extension
    // box to the window's layout.
    void addFolderPart(QVBoxLayout* layout, const char* title);
    void addFolders(const std::vector<std::string>& folders);
    // False, after saying so, when no folder is listed.
    [[nodiscard]] bool haveFolders();
    // Shows the list window once the settings were saved; says so instead
    // when they could not be (the list would walk the old ones).
    void listWhenSaved(bool saved);

    NativePath m_settingsFile;
    IPlatform& m_platform;
    IPrompter& m_prompter;
    QListWidget* m_folders;
    QLineEdit* m_extensions;
};

// A label that wraps its text.
QLabel* WrappedLabel(const char* text, QWidget* parent);
// The same, naming `control` (for the screen reader; its mnemonic goes there).
QLabel* BuddyLabel(const char* text, QWidget& control, QWidget* parent);

} // namespace vantor
