#pragma once

#include "cleaner/junk_rules.h"
#include "core/platform.h"
#include "filework/ui/list_window.h"

class QLineEdit;

namespace vantor {

class CWebBrowser2;

// The junk scan window: walks a drive with the junk rules into a tick list;
// the user ticks rows and deletes them or moves them to the recycle bin.
class CJunkScanDlg final : public CFileListWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CJunkScanDlg)

public:
    // `root`: the drive to walk (native, ending with '/'); `pageAddress`: the
    // cleaner page without its "_t".
    CJunkScanDlg(const CJunkRules& rules, NativePath root, const std::string& pageAddress, IPlatform& platform,
        IPrompter& prompter, QWidget* parent = nullptr);

    void DeleteTicked(); // 1013
    void RecycleTicked(); // 1014

protected:
    Walk prepareWalk() override;
    void idleChanged(bool idle) override;
    void stopOwnWork() override;

private:
    const CJunkRules& m_rules;
    NativePath m_root;
    IPlatform& m_platform;
    bool m_deleting = false;
    // The direct deletion, its texts on the status line.
    std::unique_ptr<QueuedJob<FileOpNews, FileOpCounts>> m_delete;

    CWebBrowser2* m_page;
    QLineEdit* m_drive;
};

} // namespace vantor
