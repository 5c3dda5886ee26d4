#pragma once

#include "common/install_folder.h"

#include <string>
#include <string_view>

namespace vantor::tool {

// A path given to the tool or found in a folder it walks that the program's
// text cannot name exactly (see NativePath::ProgramText): the command stops, saying so,
// rather than act on another file.
struct UnnameablePath {
    std::string native;
};
// `native` as a path, when the program's text can name it; throws
// UnnameablePath when it cannot.
NativePath ProgramPath(std::string_view native);
// An installation folder named on the command line: taken from where the tool
// was started when it is relative, as every command-line path is.
InstallFolder ToolInstallFolder(std::string_view native);

} // namespace vantor::tool
