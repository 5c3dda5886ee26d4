#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::fuzz {

// A folder of this fuzzing process's own, made once, ending with '/'.
const std::string& ScratchFolder();

// Stops the run (a finding) when `path` does not lie inside `folder`.
void RequireInside(const std::string& folder, const std::string& path);

// Stops the run when anything is found beside `folder`: nothing may be
// written outside it.
void RequireNothingBeside(const std::string& folder);

// The next part of a fuzzed input that feeds several files: up to the first
// "\x01\x02" (the part is taken off `rest`), or the whole rest.
std::string_view TakePart(std::string_view& rest);

// Writes bytes to a file, replacing it.
void WriteBytes(const std::string& path, std::string_view bytes);

// Empties a folder (it stays).
void EmptyFolder(const std::string& folder);

// Writes `archive` into the scratch folder, extracts its first entry into a
// folder of its own, and stops the run when anything lands outside it.
void ExtractAndCheck(std::string_view archive);

} // namespace vantor::fuzz
