/*
 * Counts the processors in the affinity mask once; a static local keeps the answer for later
 * calls.
 */
#include "common/processors.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace vantor {

unsigned UsableProcessors()
{
    static const unsigned count = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            return std::max(1U, static_cast<unsigned>(CPU_COUNT(&allowed)));
        // hardware_concurrency may return 0 when it cannot tell.
        return std::max(1U, std::thread::hardware_concurrency());
    }();
    return count;
}

} // namespace vantor
