#pragma once

#include "cleaner/drive_table.h"
#include "cleaner/junk_rules.h"
#include "cleaner/ui/drive_table_model.h"
#include "core/platform.h"
#include "filework/scan_job.h"
#include "gui/plain_view.h"
#include "gui/queued_job.h"

#include <QDialog>

#include <map>
#include <memory>

class QLineEdit;
class QPushButton;

namespace vantor {

class CWebBrowser2;

// The cleaning start window: the drives, and two ways of cleaning the system
// drive: scan and choose (the junk scan window), or delete every junk file at once.
class CCleanStartDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CCleanStartDlg)

public:
    // `pageAddress`: the cleaner page without its "_o"; `systemRoot`: where
    // the system drive is mounted (GBK).
    CCleanStartDlg(const CJunkRules& rules, const std::string& pageAddress, IPlatform& platform, IPrompter& prompter,
        const NativePath& systemRoot = NativePath("/"), QWidget* parent = nullptr);
    ~CCleanStartDlg() override;

    void CleanDirectly(); // 1004
    void ScanAndPrompt(); // 3

    bool Running() const { return m_running; }
    CPlainView& Drives() const { return *m_drives; }
    QString StatusText() const;
    QPushButton* Button(int id) const;
    // The drive to clean: the first row marked for cleaning (native), or empty.
    NativePath ChosenRoot() const { return ChosenDrive(m_driveRows->Rows()); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    [[nodiscard]] bool mayClose();
    void cleanEnded();

    const CJunkRules& m_rules;
    std::string m_pageAddress;
    IPlatform& m_platform;
    IPrompter& m_prompter;
    bool m_running = false;
    // The direct clean: its texts as news, its end text as the result.
    std::unique_ptr<QueuedJob<ScanNews, std::string>> m_clean;

    CWebBrowser2* m_page;
    CDriveTableModel* m_driveRows = nullptr;
    CPlainView* m_drives;
    QLineEdit* m_status;
    std::map<int, QPushButton*> m_buttons;
};

// The texts of the direct clean (GBK).
std::string DirectCleanProgressText(int filesSeen, int deleted, const std::string& folder);
std::string DirectCleanEndText(int filesSeen, int deleted, std::int64_t bytes);

} // namespace vantor
