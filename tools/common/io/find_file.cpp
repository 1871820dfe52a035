// The look-up by listing the directory: on Windows too, where opening the
// name would find the file but not tell its name as the directory has it.
#include "find_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "file_platform.h"
#include "tools/common/text/case_folding.h"

// Paths are UTF-8 here as everywhere in the tools: made with fs::u8path and
// read back with u8string(), never the narrow string(), which on Windows is
// the ANSI code page's.
namespace fs = std::filesystem;

namespace zamo {

bool FindFileIgnoringCase(const std::string& path, std::string& found) {
  const size_t name_start = path.find_last_of(kPathSeparators);
  const std::string directory = name_start == std::string::npos ? std::string() : path.substr(0, name_start + 1);
  const std::string name = path.substr(directory.size());
  if (name.empty()) return false;
  const std::string folded = FoldCase(name);
  std::string best;
  bool exact = false;
  std::error_code failed;
  for (fs::directory_iterator it(fs::u8path(directory.empty() ? "." : directory), failed), end;
       !failed && it != end && !exact; it.increment(failed)) {
    const std::string entry = it->path().filename().u8string();
    std::error_code type_failed;
    if (FoldCase(entry) != folded || !it->is_regular_file(type_failed)) continue;
    exact = entry == name;
    if (exact || best.empty() || entry < best) best = entry;
  }
  if (best.empty()) {
    // A directory that can't be listed may still let its files be opened.
    FileIdentity ignored;
    if (InspectPath(path.c_str(), ignored) != kPathRegularFile) return false;
    best = name;
  }
  found = directory + best;
  return true;
}

std::vector<std::string> FindFilesIgnoringCase(const std::string& path) {
  const size_t name_start = path.find_last_of(kPathSeparators);
  const std::string directory = name_start == std::string::npos ? std::string() : path.substr(0, name_start + 1);
  const std::string folded = FoldCase(path.substr(directory.size()));
  std::vector<std::string> found;
  if (folded.empty()) return found;
  std::error_code failed;
  for (fs::directory_iterator it(fs::u8path(directory.empty() ? "." : directory), failed), end; !failed && it != end;
       it.increment(failed)) {
    const std::string entry = it->path().filename().u8string();
    std::error_code type_failed;
    if (FoldCase(entry) == folded && it->is_regular_file(type_failed)) found.push_back(directory + entry);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace zamo
