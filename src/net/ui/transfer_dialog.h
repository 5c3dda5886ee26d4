#pragma once

#include "gui/queued_job.h"
#include "net/transfer.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vantor {

// A modal window that watches a job whose news is a download's progress: a
// busy line, a progress bar, a byte counter and a stop button. The job starts
// when the window shows and the window closes when it ends; a stop closes the
// window at once and lets the job end on its own.
//
// One transfer: the caller gives the request, runs exec() or open(), and
// reads the outcome after it closes. A longer job (a game's page, then its
// file; each transfer's caption comes as news): Watch, which hands the job's
// result to the owner as the window closes.
class CTransferDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CTransferDialog)

public:
    explicit CTransferDialog(TransferRequest request, QWidget* parent = nullptr);
    ~CTransferDialog() override;

    // Shows a new window over `parent` with `caption` that runs `work` as its
    // job. When the job ends, `ended` gets its result; when the user stops
    // it, `ended` gets nothing (the job is left to end on its own). Either
    // way the window closes first and deletes itself. A window deleted while
    // its job runs (its parent went) stops the job and tells nobody.
    template <typename Result>
    static CTransferDialog* Watch(std::string caption, typename BackgroundJob<DownloadNews, Result>::Work work,
        std::function<void(std::optional<Result>)> ended, QWidget* parent);

    // What the transfer of a request gave: stopped or not, the mode after it
    // (ArchiveDone when an archive transfer ran to its end), the text body of
    // a text transfer that was not stopped, the download result.
    const TransferOutcome& Outcome() const { return m_outcome; }

    // The stop button: the job is asked to stop and the window closes at once.
    void Stop();

    static constexpr int kBusyIntervalMs = 500;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // The job the window watches, whatever its result.
    class Watched {
    public:
        virtual ~Watched() = default;
        virtual CJobRelay& Relay() = 0;
        virtual void Start() = 0;
        virtual DownloadNews TakeNews() = 0;
        // It ended: its result goes to the owner.
        virtual void Finish() = 0;
        // The user stopped it: it is left to end on its own, the owner is told.
        virtual void Stopped() = 0;
        // The window goes while it runs: it is stopped and left to end on its own.
        virtual void Release() = 0;
    };
    template <typename Result> class WatchedJob;

    CTransferDialog(std::string caption, QWidget* parent);
    void watch(std::unique_ptr<Watched> job);
    void takeNews();
    void ended();
    void animate();

    std::string m_caption;
    TransferOutcome m_outcome;

    std::unique_ptr<Watched> m_job;
    bool m_started = false;
    bool m_over = false; // ended or stopped
    std::int64_t m_total = 0;
    int m_animation = 0;
    std::string m_dots;

    QLabel* m_busyLine;
    QProgressBar* m_bar;
    QLabel* m_counter;
    QPushButton* m_stopButton;
    QTimer* m_busyTimer;
};

template <typename Result> class CTransferDialog::WatchedJob final : public CTransferDialog::Watched {
public:
    using Ended = std::function<void(std::optional<Result>)>;
    WatchedJob(typename BackgroundJob<DownloadNews, Result>::Work work, Ended ended, QObject* owner)
        : m_job(std::move(work), owner), m_ended(std::move(ended))
    {
    }
    CJobRelay& Relay() override { return m_job.Relay(); }
    void Start() override { m_job.Start(kTransferThreadName); }
    DownloadNews TakeNews() override { return m_job.TakeNews(); }
    void Finish() override { tell(std::move(m_job.TakeOutcome().result)); }
    void Stopped() override
    {
        m_job.Release(true);
        tell(std::nullopt);
    }
    void Release() override
    {
        m_ended = nullptr;
        m_job.Release(true);
    }

private:
    void tell(std::optional<Result> result)
    {
        // Told once; the owner may do anything meanwhile, even delete the window.
        Ended ended = std::exchange(m_ended, nullptr);
        if (ended)
            ended(std::move(result));
    }

    QueuedJob<DownloadNews, Result> m_job;
    Ended m_ended;
};

template <typename Result>
CTransferDialog* CTransferDialog::Watch(std::string caption, typename BackgroundJob<DownloadNews, Result>::Work work,
    std::function<void(std::optional<Result>)> ended, QWidget* parent)
{
    auto* dialog = new CTransferDialog(std::move(caption), parent);
    dialog->watch(std::make_unique<WatchedJob<Result>>(std::move(work), std::move(ended), dialog));
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
    return dialog;
}

// Runs each transfer in a transfer dialog.
class DialogTransferRunner final : public ITransferRunner {
public:
    explicit DialogTransferRunner(QWidget* parent = nullptr) : m_parent(parent) {}
    [[nodiscard]] TransferOutcome Run(const TransferRequest& request) override;

private:
    QWidget* m_parent;
};

} // namespace vantor
