#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// One row of a tick list: its mark, the file's path (GBK), size and
// last-write time (seconds since the epoch).
struct FileRow {
    std::string mark;
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0;
};

// The marks of column 0 (GBK): three characters and two blanks. A row counts
// as ticked when its mark differs from the unticked one.
const std::string& UntickedMark();
const std::string& TickedMark();
inline bool IsTicked(const FileRow& row) { return row.mark != UntickedMark(); }

void SelectAll(std::vector<FileRow>& rows);
void SelectNone(std::vector<FileRow>& rows);
// Unticked becomes ticked; any other mark becomes unticked.
void InvertSelection(std::vector<FileRow>& rows);
void ToggleMark(FileRow& row);
int CountTicked(const std::vector<FileRow>& rows);

// The size column: the size in bytes, in full (64-bit, never wrapped).
std::string SizeText(std::int64_t size);
// The time column: local time, "%04d-%02d-%02d %02d:%02d:%02d".
std::string TimeText(std::int64_t secondsSinceEpoch);

} // namespace vantor
