#pragma once

#include "cleaner/junk_rules.h"
#include "core/platform.h"
#include "filework/scan_handoff.h"

#include <QDialog>

#include <map>
#include <memory>
#include <thread>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vantor {

class CTickList;
class CWebBrowser2;

// The junk scan window: walks a drive with the junk rules into a tick list;
// the user ticks rows and deletes them or moves them to the recycle bin.
class CJunkScanDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CJunkScanDlg)

public:
    // `root`: the drive to walk (native, ending with '/'); `pageAddress`: the
    // cleaner page without its "_t".
    CJunkScanDlg(const CJunkRules& rules, std::string root, const std::string& pageAddress, IPlatform& platform,
        IPrompter& prompter, QWidget* parent = nullptr);
    ~CJunkScanDlg() override;

    void StartScan(); // 1011
    void StopWork(); // 1012 and 1003
    void DeleteTicked(); // 1013
    void RecycleTicked(); // 1014

    bool Busy() const { return m_scanning || m_deleting; }
    CTickList& List() const { return *m_list; }
    QString StatusText() const;
    QString PathText() const;
    QPushButton* Button(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void setIdle(bool idle);
    void poll();
    void joinWorker();

    const CJunkRules& m_rules;
    std::string m_root;
    IPlatform& m_platform;
    IPrompter& m_prompter;
    bool m_scanning = false;
    bool m_deleting = false;
    std::shared_ptr<ScanHandoff> m_handoff;
    std::thread m_worker;

    CWebBrowser2* m_page;
    QLineEdit* m_drive;
    CTickList* m_list;
    QLineEdit* m_path;
    QLineEdit* m_status;
    QTimer* m_poll;
    std::map<int, QPushButton*> m_buttons;
};

} // namespace vantor
