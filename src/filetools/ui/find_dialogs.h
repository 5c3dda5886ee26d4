#pragma once

#include "core/platform.h"
#include "filetools/find_tool.h"
#include "filetools/ui/folder_list.h"
#include "filework/ui/list_window.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace vantor {

// The find tool's setup window: folders, extensions, the text to find and
// whether letter case counts, kept in data/filefind.ini when a find starts.
class CFindSetupDlg final : public CToolSetupDlg {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CFindSetupDlg)

public:
    // `settingsFile`: data/filefind.ini of the installation.
    CFindSetupDlg(NativePath settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent = nullptr);

    QLineEdit& Content() const { return *m_content; }
    QCheckBox& CaseSensitive() const { return *m_case; }

    // 1024: with folders, saves the settings and opens the list window.
    void StartFind();

private:
    QLineEdit* m_content;
    QCheckBox* m_case;
};

// The find tool's list window: walks the folders for files holding the text,
// then replaces it in the ticked files, each backed up first.
class CFindListDlg final : public CFileListWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CFindListDlg)

public:
    CFindListDlg(const NativePath& settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent = nullptr);

    const CFindConditions& Conditions() const { return m_conditions; }
    QLineEdit& SearchText() const { return *m_searchText; }
    QLineEdit& Replacement() const { return *m_replacement; }

    void ReplaceTicked(); // 1039

protected:
    Walk prepareWalk() override;

private:
    CFindConditions m_conditions;
    NativePath m_installation; // where relative folders are read from
    IPlatform& m_platform;
    QLineEdit* m_searchText;
    QLineEdit* m_replacement;
};

} // namespace vantor
