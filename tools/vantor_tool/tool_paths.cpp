#include "vantor_tool/tool_paths.h"

#include "common/file_io.h"

#include <filesystem>
#include <optional>

namespace vantor::tool {

NativePath ProgramPath(std::string_view native)
{
    NativePath path {std::string(native)};
    if (path.ProgramText())
        return path;
    throw UnnameablePath {std::string(native)};
}

InstallFolder ToolInstallFolder(std::string_view native)
{
    return InstallFolder(ProgramPath(std::filesystem::absolute(std::string(native)).string() + "/"));
}

} // namespace vantor::tool
