#pragma once

#include <string>
#include <string_view>

namespace vantor {

// How a key's default is written down: a text as a view of its literal,
// anything else as itself, so that every key can be a constant.
template <typename T> struct SettingDefault {
    using Type = T;
};
template <> struct SettingDefault<std::string> {
    using Type = std::string_view;
};

// One key of a section file: the marker line before its value, the type its
// value is read as and the value a missing or empty one stands for. The keys
// of each file are declared once, side by side, and every reader and writer
// of that file names them there.
template <typename T> struct SettingKey {
    using Value = T;
    std::string_view marker;
    typename SettingDefault<T>::Type defaultValue {};
    std::string_view meaning {};
};

// The lines between two marker lines, at most `max` of them.
struct SettingList {
    std::string_view begin;
    std::string_view end;
    int max = 0;
};

// A marker's line as the programs write their files (CR LF).
inline std::string MarkerLine(std::string_view marker)
{
    std::string line(marker);
    line += "\r\n";
    return line;
}

// A marker's line and its value's line.
inline std::string KeyLines(std::string_view marker, std::string_view value)
{
    std::string lines = MarkerLine(marker);
    lines += value;
    lines += "\r\n";
    return lines;
}

} // namespace vantor
