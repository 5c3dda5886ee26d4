/*
 * Fits 64-bit byte counts into a progress bar's int range and applies download news to it.
 */
#include "gui/progress_bar.h"

#include "common/download_news.h"

#include <QProgressBar>

#include <algorithm>
#include <climits>

namespace vantor {

void ShowProgress(QProgressBar& bar, std::int64_t total, std::int64_t done)
{
    // A total of 5,000,000,000 gives scale 2 + 1 = 3 and a range of 0 to 1,666,666,666.
    const std::int64_t scale = std::max<std::int64_t>(total, 0) / INT_MAX + 1;
    bar.setRange(0, static_cast<int>(std::max<std::int64_t>(total, 0) / scale));
    bar.setValue(static_cast<int>(std::clamp<std::int64_t>(done, 0, std::max<std::int64_t>(total, 0)) / scale));
}

void ShowDownloadNews(QProgressBar& bar, std::int64_t& total, const DownloadNews& news)
{
    if (news.total)
        total = *news.total;
    // News with a total but no position puts the bar back to 0.
    if (news.total || news.done)
        ShowProgress(bar, total, news.done.value_or(0));
}

} // namespace vantor
