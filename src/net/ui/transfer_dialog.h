#pragma once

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
// progress bar, a byte counter and a stop button. The caller sets the
// parameters, runs exec(), and reads the results after it returns.
class CTransferDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTransferDialog)

public:
    explicit CTransferDialog(QWidget* parent = nullptr);
    ~CTransferDialog() override;

    void SetCaption(const std::string& gbkCaption) { m_caption = gbkCaption; }
    void SetMode(int mode) { m_mode = mode; }
    void SetUrl(const std::string& url) { m_url = url; }
    // Modes 0 and 3: receives the body when the transfer ends without a stop.
    void SetTextResult(std::string* text) { m_textResult = text; }
    void SetExpectedDigest(const std::string& digest) { m_expectedDigest = digest; }
    void SetDestination(const std::string& path) { m_destination = path; }

    // "stop" when the user stopped the transfer, else empty.
    const std::string& Status() const { return m_status; }
    // The mode after the transfer: 100 when a mode-2 transfer ran to its end.
    int Mode() const { return m_mode; }
    int DownloadResult() const { return m_downloadResult; }

    // The stop button: the transfer is asked to stop and the window closes at once.
    void Stop();

    static constexpr int kBusyIntervalMs = 500;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void pollWorker();
    void animate();

    std::string m_caption;
    int m_mode = kModeText;
    std::string m_url;
    std::string* m_textResult = nullptr;
    std::string m_expectedDigest;
    std::string m_destination;
    std::string m_status;
    int m_downloadResult = kDownloadOk;

    std::shared_ptr<TransferState> m_state;
    int m_animation = 0;
    std::string m_dots;

    QLabel* m_busyLine;
    QProgressBar* m_bar;
    QLabel* m_counter;
    QPushButton* m_stopButton;
    QTimer* m_busyTimer;
    QTimer* m_pollTimer;
};

// Runs each transfer in a transfer dialog.
class DialogTransferRunner final : public ITransferRunner {
public:
    explicit DialogTransferRunner(QWidget* parent = nullptr) : m_parent(parent) {}
    TransferOutcome Run(const TransferRequest& request) override;

private:
    QWidget* m_parent;
};

} // namespace vantor
