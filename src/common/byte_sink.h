#pragma once

#include <cstddef>

namespace vantor {

// Where a download or an unpacked archive entry writes its bytes, in order.
// A false Write ends the transfer: nothing more is written.
class IByteSink {
public:
    virtual ~IByteSink() = default;
    [[nodiscard]] virtual bool Write(const char* data, std::size_t size) = 0;
};

} // namespace vantor
