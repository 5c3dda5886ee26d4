#pragma once

#include <cstdint>

namespace vantor {

// How long a transfer may wait and how much it may take. A server that does
// not connect, or sends slower than the minimum rate for the stall time, ends
// the transfer; so do a body past its cap and a transfer past its deadline.
struct TransferLimits {
    long connectTimeoutSeconds = 30;
    long stallTimeoutSeconds = 60;
    std::int64_t maxTextBytes = std::int64_t(8) << 20;
    std::int64_t maxFileBytes = std::int64_t(4) << 30;
    // The slowest a transfer may go: below it for the stall time, it fails;
    // and it may take no longer than its connect and stall times plus one
    // second for each this many bytes it brings.
    std::int64_t minBytesPerSecond = 1024;
    // A run of many transfers (the launcher's update) may take no longer
    // than this many seconds in all; 0: no bound.
    long runSeconds = 0;
};

} // namespace vantor
