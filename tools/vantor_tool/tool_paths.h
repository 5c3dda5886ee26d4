#pragma once

#include "common/install_folder.h"

#include <string>
#include <string_view>

namespace vantor::tool {

// A path given to the tool or found in a folder it walks that the program's
// paths cannot name exactly (see ProgramPathOf): the command stops, saying so,
// rather than act on another file.
struct UnnameablePath {
    std::string native;
};
// The program's path for `native`; throws UnnameablePath when there is none.
std::string ProgramPath(std::string_view native);
// An installation folder named on the command line: taken from where the tool
// was started when it is relative, as every command-line path is.
InstallFolder ToolInstallFolder(std::string_view native);

} // namespace vantor::tool
