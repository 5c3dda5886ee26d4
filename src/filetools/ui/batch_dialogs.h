#pragma once

#include "core/platform.h"
#include "filetools/batch_tool.h"
#include "filetools/ui/folder_list.h"
#include "filework/file_operation.h"
#include "filework/ui/list_window.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;

namespace vantor {

// The prompt of a copy whose name exists: four answers, no close box, keys
// that never close it.
class COverwriteDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(COverwriteDlg)

public:
    COverwriteDlg(const QString& destination, QWidget* parent = nullptr);
    QString Question() const;
    // The answer (1..4), once a button was pressed.
    OverwriteChoice Choice() const { return m_choice; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}

private:
    QLabel* m_question;
    OverwriteChoice m_choice = OverwriteChoice::SkipThis;
};

// The batch tool's setup window: the folders and the three conditions, kept
// in data/batpath.ini when the files are listed.
class CBatchSetupDlg final : public CToolSetupDlg {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CBatchSetupDlg)

public:
    // `settingsFile`: data/batpath.ini of the installation.
    CBatchSetupDlg(NativePath settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent = nullptr);

    QLineEdit& MustHave() const { return *m_must; }
    QLineEdit& MustNotHave() const { return *m_not; }

    // 1024: with folders, saves the settings and opens the list window.
    void ListFiles();

private:
    QLineEdit* m_must;
    QLineEdit* m_not;
};

// The batch tool's list window: walks the folders with the name conditions,
// then deletes, recycles or copies the ticked files.
class CBatchListDlg final : public CFileListWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CBatchListDlg)

public:
    CBatchListDlg(const NativePath& settingsFile, IPlatform& platform, IPrompter& prompter, QWidget* parent = nullptr);

    const CFileConditions& Conditions() const { return m_conditions; }
    QLineEdit& Target() const { return *m_target; }

    void DeleteTicked(); // 1029
    void RecycleTicked(); // 1032
    void BrowseTarget(); // 1028
    void CopyTicked(); // 1030

    // The question asked, on the window's thread, when a copy's name exists;
    // the prompt by default, tests answer it themselves.
    std::function<OverwriteChoice(const QString& destination)> askOverwrite;

protected:
    Walk prepareWalk() override;

private:
    void removeTicked(FileOpMode mode);

    CFileConditions m_conditions;
    NativePath m_installation; // where relative folders are read from
    IPlatform& m_platform;
    QLineEdit* m_target;
};

} // namespace vantor
