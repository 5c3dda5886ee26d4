#include "filework/tick_rows.h"

#include "core/charsets.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vantor {

const std::string& UntickedMark()
{
    static const std::string mark = Gbk("未选中  ");
    return mark;
}

const std::string& TickedMark()
{
    static const std::string mark = Gbk("己选中  ");
    return mark;
}

void SelectAll(std::vector<FileRow>& rows)
{
    for (FileRow& row : rows)
        row.mark = TickedMark();
}

void SelectNone(std::vector<FileRow>& rows)
{
    for (FileRow& row : rows)
        row.mark = UntickedMark();
}

void ToggleMark(FileRow& row) { row.mark = IsTicked(row) ? UntickedMark() : TickedMark(); }

void InvertSelection(std::vector<FileRow>& rows)
{
    for (FileRow& row : rows)
        ToggleMark(row);
}

int CountTicked(const std::vector<FileRow>& rows)
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const FileRow& r) { return IsTicked(r); }));
}

std::string SizeText(std::int64_t size) { return std::to_string(size); }

std::string TimeText(std::int64_t secondsSinceEpoch)
{
    const auto t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm {};
    localtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
        tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

} // namespace vantor
