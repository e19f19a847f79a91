#pragma once
// Folders of paths and of the running program (native UTF-8 paths).

#include <string>

namespace kvirlon {

// Everything up to and including the last '/' of path; empty when it has none.
std::string FolderPart(const std::string& path);

// The folder of the running program file (from /proc/self/exe) with a final
// '/'. Empty when the system does not tell it.
std::string ProgramFolder();

}  // namespace kvirlon
