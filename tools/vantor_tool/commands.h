#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vantor::tool {

// Exit codes: 0 success, 1 a failure (unreadable file, ...), 2 a usage error.
// The package commands that read a package exit with its PackageResult.
enum ExitCode : int { kOk = 0, kFailure = 1, kUsage = 2 };

// Runs one command line (arguments after the program name); normal output goes
// to `out` as raw bytes, errors to `err` as one line each. The exit status.
[[nodiscard]] int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vantor::tool
