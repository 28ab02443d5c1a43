#include "file_checks.h"

#include <filesystem>
#include <system_error>

namespace geomap {

bool IsDirectory(const std::string& Path) {
  std::error_code error;
  return std::filesystem::is_directory(Path, error);
}

bool SameFile(const std::string& A, const std::string& B) {
  // Device and inode of both; false when either does not exist, since then nothing is shared.
  std::error_code error;
  return std::filesystem::equivalent(A, B, error) && !error;
}

}  // namespace geomap
