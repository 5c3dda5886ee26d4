#pragma once

#include <cstdint>

class QProgressBar;

namespace vantor {

// Shows a 64-bit byte count on a bar, whose range is an int: sizes beyond it
// are scaled down.
void ShowProgress(QProgressBar& bar, std::int64_t total, std::int64_t done);

} // namespace vantor
