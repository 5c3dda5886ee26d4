#include "gui/queued_job.h"

#include <QMetaObject>

namespace vantor {

CJobRelay::CJobRelay(std::shared_ptr<JobControl> control, QObject* parent)
    : QObject(parent), m_control(std::move(control))
{
}

std::function<void()> CJobRelay::Waker()
{
    // Called under the job's lock, which the relay's going takes first: the
    // relay is alive whenever this is called.
    return [relay = this] { QMetaObject::invokeMethod(relay, &CJobRelay::deliver, Qt::QueuedConnection); };
}

void CJobRelay::deliver()
{
    const QPointer<CJobRelay> self(this);
    const std::shared_ptr<JobControl> control = m_control;
    control->BeginDelivery();
    if (!self)
        return;
    // Looked at before the news is taken: a job seen ended has reported
    // everything, so its end comes after its last news.
    const bool ended = control->Ended();
    Q_EMIT Progressed();
    if (!self || m_endTold || !ended)
        return;
    m_endTold = true;
    Q_EMIT Ended();
}

} // namespace vantor
