#pragma once

#include <cstdint>

class QProgressBar;

namespace vantor {

struct DownloadNews;

// Shows a 64-bit byte count on a bar, whose range is an int: sizes beyond it
// are scaled down.
void ShowProgress(QProgressBar& bar, std::int64_t total, std::int64_t done);
// The bar's part of a download's news; `total` keeps the last total between
// news that bring only a position.
void ShowDownloadNews(QProgressBar& bar, std::int64_t& total, const DownloadNews& news);

} // namespace vantor
