// Checks of the files named on the command line, made before they are read or written.
#pragma once

#include <string>

namespace geomap {

// Whether Path names a directory (through links), which no subcommand reads as a file.
bool IsDirectory(const std::string& Path);

// Whether the two names reach one existing file: the same path, another path or a link to it.
bool SameFile(const std::string& A, const std::string& B);

}  // namespace geomap
