#pragma once

namespace vantor {

// What a step of a line reader over a text in memory gives: the line (or
// the section, or the tag) asked for, or the end of the text. The numbers
// are the readers' own codes: 0 read, 1 the end.
enum class TextRead : int { Read = 0, End = 1 };

// What loading a whole file into a reader gives: the text, or nothing (the
// file cannot be opened or read; the text is then empty).
enum class FileLoad : int { Loaded = 0, Unreadable = 1 };

} // namespace vantor
