#pragma once

#include "core/platform.h"
#include "filework/file_operation.h"
#include "filework/scan_job.h"
#include "gui/queued_job.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantor {

class CTickList;

// What the file tools' list windows share: the tick list with its path box
// and status line, the walk's buttons (1011 "开始扫描", 1012 "停止扫描") and
// the selection buttons (1067, 1051, 1053), a walk as a background job whose
// rows arrive as news, and the rule that a busy window does not close. Until the first walk has ended only a walk is
// possible.
class CFileListWindow : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CFileListWindow)

public:
    // What one walk does: its roots (native, ending with '/') in order, the
    // file test and the texts before and after it (GBK).
    struct Walk {
        std::vector<NativePath> roots;
        ScanRules rules;
        std::string startText;
        std::function<std::string(const ScanCounts&)> endText;
    };

    ~CFileListWindow() override;

    void StartScan(); // 1011
    // The stop buttons: the walk, or the window's own work, is cancelled;
    // nothing else.
    void StopWork();

    bool Busy() const { return m_scanning || m_working; }
    CTickList& List() const { return *m_list; }
    QString StatusText() const;
    QString PathText() const;
    QPushButton* Button(int id) const;

protected:
    CFileListWindow(IPrompter& prompter, QWidget* parent);

    virtual Walk prepareWalk() = 0;
    // Called when the window turns idle or busy, for buttons of its own.
    virtual void idleChanged(bool /*idle*/) {}
    // Cancels work of the window's own (not a walk) that a stop button ends.
    virtual void stopOwnWork() {}

    // A push button named by its id, at the style's own height.
    QPushButton* addButton(int id, const char* text);
    // The buttons of `ids` become 22 pixels high, their centres kept by the
    // layout (the junk scan window's row; the batch and find list windows
    // keep their buttons as they are).
    void fitButtonRow(const std::vector<int>& ids);
    // The buttons that act on ticked rows: enabled only while idle.
    void setActionButtons(std::vector<int> ids) { m_actions = std::move(ids); }
    // Adds the first two steps to a window's layout: the step texts with the
    // walk's and the selection buttons, then the list and the path box.
    void addWalkSteps(QVBoxLayout* layout, const char* step1, const char* step2);
    // Finishes the constructor's work: only a walk is possible.
    void startIdle();
    void setStatus(const QString& text);
    // False, after showing `message`, when no row is ticked.
    [[nodiscard]] bool anyTicked(const std::string& message);
    // A worker of the window's own (not a walk) starts or has ended.
    void setWorking(bool working);
    // The file operation window over the list's ticked rows; the window is
    // busy (its buttons disabled, the list still clickable) until it ends.
    [[nodiscard]] FileOpCounts runFileOperation(FileOpMode mode, const FileOpWork& work);

    IPrompter& m_prompter;
    CTickList* m_list;
    QLineEdit* m_path;
    QLineEdit* m_status;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void setIdle(bool idle);
    void takeScanNews();
    void scanEnded();

    bool m_scanning = false;
    bool m_working = false;
    std::unique_ptr<QueuedJob<ScanNews, ScanCounts>> m_scan;
    std::function<std::string(const ScanCounts&)> m_endText;
    std::map<int, QPushButton*> m_buttons;
    std::vector<int> m_actions;
};

} // namespace vantor
