#pragma once

#include "filework/file_operation.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QPushButton;

namespace vantor {

class CTickListModel;

// The file operation loop's reports carried to a window's thread: each text
// to `showText`, each done row dropped from the list. Queued on `context`,
// so nothing arrives once it is gone.
class QueuedFileOpView final : public IFileOpView {
public:
    QueuedFileOpView(QObject* context, std::function<void(const QString&)> showText, CTickListModel& rows);
    void SetProgress(const std::string& text) override;
    void RowDone(std::uint64_t id) override;

private:
    QObject* m_context;
    std::function<void(const QString&)> m_showText;
    CTickListModel& m_rows;
};

// The file operation window: no caption, a progress line and a stop button.
// A worker goes through the rows from the bottom up, acting on those ticked
// when it reaches them (the list stays clickable); the window drops each row
// from the list as it is done and closes itself at the end. It cannot be
// closed otherwise (keys are swallowed).
class CFileOpDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CFileOpDlg)

public:
    using Work = FileOpWork;

    // `work` runs on the worker's thread, once per ticked row.
    CFileOpDlg(FileOpMode mode, CTickListModel& rows, Work work, QWidget* parent = nullptr);
    ~CFileOpDlg() override;

    const FileOpCounts& Counts() const { return m_counts; }
    QString ProgressText() const;
    void Stop();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}

private:
    void finish(const FileOpCounts& counts);

    FileOpMode m_mode;
    CTickListModel& m_rows;
    Work m_work;
    std::atomic<bool> m_stop {false};
    std::thread m_worker;
    FileOpCounts m_counts;
    QLabel* m_progress;
    QPushButton* m_stopButton;
};

// Runs the file operation over the ticked rows of a list in its window, and
// returns what it did.
FileOpCounts RunFileOperation(QWidget* owner, FileOpMode mode, CTickListModel& rows, const CFileOpDlg::Work& work);

} // namespace vantor
