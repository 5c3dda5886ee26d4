#include "launcher/digests_ahead.h"

#include "common/md5.h"
#include "common/processors.h"

#include <algorithm>

namespace vantor {

DigestsAhead::DigestsAhead(std::vector<NativePath> paths, unsigned workers)
    : m_paths(std::move(paths)), m_digests(m_paths.size()), m_ready(m_paths.size(), 0)
{
    if (workers == 0)
        workers = std::max(2U, UsableProcessors()) - 1;
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, m_paths.size()));
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

DigestsAhead::~DigestsAhead()
{
    m_stop.store(true);
    for (std::thread& worker : m_workers)
        worker.join();
}

void DigestsAhead::work()
{
    while (!m_stop.load() && digestNext()) {}
}

bool DigestsAhead::digestNext()
{
    const std::size_t i = m_next.fetch_add(1);
    if (i >= m_paths.size())
        return false;
    std::string digest;
    (void)FileDigest(m_paths[i], digest); // a file not there has no digest: it is fetched
    {
        const std::lock_guard lock(m_mutex);
        m_digests[i] = std::move(digest);
        m_ready[i] = 1;
    }
    m_readyChanged.notify_all();
    return true;
}

std::string DigestsAhead::Take(std::size_t i)
{
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            // The digest is moved out, so each index is meant to be taken once.
            if (m_ready[i] != 0)
                return std::move(m_digests[i]);
        }
        // Not ready: help with the next file, or wait when all are claimed.
        if (!digestNext())
            break;
    }
    std::unique_lock lock(m_mutex);
    m_readyChanged.wait(lock, [&] { return m_ready[i] != 0; });
    return std::move(m_digests[i]);
}

} // namespace vantor
