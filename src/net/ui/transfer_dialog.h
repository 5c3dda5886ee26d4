#pragma once

#include "gui/queued_job.h"
#include "net/transfer.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vantor {

// A modal window that runs one transfer on a worker thread: a busy line, a
// progress bar, a byte counter and a stop button. The caller gives the
// request, runs exec(), and reads the outcome after it returns.
class CTransferDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTransferDialog)

public:
    explicit CTransferDialog(TransferRequest request, QWidget* parent = nullptr);
    ~CTransferDialog() override;

    // What the transfer gave: stopped or not, the mode after it (ArchiveDone
    // when an archive transfer ran to its end), the text body of a text
    // transfer that was not stopped, the download result.
    const TransferOutcome& Outcome() const { return m_outcome; }

    // The stop button: the transfer is asked to stop and the window closes at once.
    void Stop();

    static constexpr int kBusyIntervalMs = 500;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void takeNews();
    void ended();
    void animate();

    TransferRequest m_request;
    TransferOutcome m_outcome;

    std::unique_ptr<QueuedJob<DownloadNews, TransferOutcome>> m_job;
    std::int64_t m_total = 0;
    int m_animation = 0;
    std::string m_dots;

    QLabel* m_busyLine;
    QProgressBar* m_bar;
    QLabel* m_counter;
    QPushButton* m_stopButton;
    QTimer* m_busyTimer;
};

// Runs each transfer in a transfer dialog.
class DialogTransferRunner final : public ITransferRunner {
public:
    explicit DialogTransferRunner(QWidget* parent = nullptr) : m_parent(parent) {}
    [[nodiscard]] TransferOutcome Run(const TransferRequest& request) override;

private:
    QWidget* m_parent;
};

} // namespace vantor
