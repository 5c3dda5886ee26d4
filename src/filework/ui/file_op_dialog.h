#pragma once

#include "filework/file_operation.h"
#include "gui/queued_job.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace vantor {

class CTickListModel;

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
    void takeNews();
    void finish();

    FileOpMode m_mode;
    CTickListModel& m_rows;
    Work m_work;
    std::unique_ptr<QueuedJob<FileOpNews, FileOpCounts>> m_job;
    FileOpCounts m_counts;
    QLabel* m_progress;
    QPushButton* m_stopButton;
};

// Runs the file operation over the ticked rows of a list in its window, and
// returns what it did.
[[nodiscard]] FileOpCounts RunFileOperation(
    QWidget* owner, FileOpMode mode, CTickListModel& rows, const CFileOpDlg::Work& work);

} // namespace vantor
