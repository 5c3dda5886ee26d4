#pragma once

#include <string>

namespace vantor {

// The folder of the running program file, ending with the separator; empty
// when the system does not tell the program's path.
std::string GetProgramFolder();

// Whether the program's paths can name that folder exactly. A folder whose
// name holds a backslash or bytes that are not UTF-8 cannot be, nor one the
// system does not tell: the programs refuse to run there rather than work in
// another folder (RefuseUnnameableProgramFolder).
bool ProgramFolderIsNameable();

// Creates every folder of `path` that ends in a separator ('/' or '\', doubled
// separators count once); a last component without a separator is a file name
// and is not created. Failures are ignored (the folder may exist).
// Returns 1 and creates nothing when the path is not absolute, else 0.
int CreateFolderPath(const std::string& path);
// The same for a native path (its bytes as they are; only '/' separates).
int CreateNativeFolderPath(const std::string& nativePath);

// The program file's name with the platform's executable suffix ("vantorgo" here).
std::string ExecutableName(const std::string& baseName);

} // namespace vantor
