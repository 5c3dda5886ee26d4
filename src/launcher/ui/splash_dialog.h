#pragma once

#include "core/platform.h"
#include "gui/queued_job.h"
#include "launcher/update_run.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace vantor {

// The launcher's window: a picture, a status line and a progress bar, driven
// by the update worker. Only the worker closes it.
class CSplashDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSplashDialog)

public:
    static constexpr QSize kSize {400, 300};

    // The work runs on a thread of its own once the window shows; it reports
    // through the view and asks the user through the prompter it is given.
    using Work = std::function<void(IUpdateView& view, IPrompter& prompter)>;

    CSplashDialog(Work work, IPrompter& prompter, QWidget* parent = nullptr);
    ~CSplashDialog() override;

    QString StatusText() const;
    void ShowAbout();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void placeControls();
    void takeNews();
    void finish();

    Work m_work;
    IPrompter& m_prompter;
    QLabel* m_picture;
    QLabel* m_status;
    QProgressBar* m_bar;
    std::unique_ptr<QueuedJob<DownloadNews, NoResult>> m_job;
    std::int64_t m_total = 1;
    bool m_workerDone = false;
    // Set by the close box: the update stops fetching and ends as any run.
    std::atomic<bool> m_stop {false};
};

} // namespace vantor
