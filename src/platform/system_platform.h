#pragma once

#include "core/platform.h"

#include <memory>
#include <string>

namespace vantor {

// The platform services of the system the program was built for.
std::unique_ptr<IPlatform> CreateSystemPlatform();

// Where the system platform keeps its registry store (native path).
NativePath SystemRegistryPath();

// How a file is started: a native program, a Windows program (through a
// compatibility layer when one is installed) or a document for its handler.
enum class ProgramKind { Native, Windows, Document };
ProgramKind ClassifyProgramFile(const NativePath& path);

} // namespace vantor
