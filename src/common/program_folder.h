#pragma once

#include "common/native_path.h"

#include <string>

namespace vantor {

// The folder of the running program file, ending with the separator; empty
// when the system does not tell the program's path.
NativePath GetProgramFolder();

// Whether the program's paths can name that folder exactly. A folder whose
// name holds a backslash or bytes that are not UTF-8 cannot be, nor one the
// system does not tell: the programs refuse to run there rather than work in
// another folder (RefuseUnnameableProgramFolder).
bool ProgramFolderIsNameable();

// Creates every folder of `path` that ends in a '/' (doubled separators
// count once); a last component without one is a file name and is not
// created. Failures are ignored (the folder may exist).
// Returns 1 and creates nothing when the path is not absolute, else 0.
int CreateFolderPath(const NativePath& path);

// The program file's name with the platform's executable suffix ("vantorgo" here).
std::string ExecutableName(const std::string& baseName);

} // namespace vantor
