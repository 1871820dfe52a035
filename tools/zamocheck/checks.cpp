// The driver: every check in the order of the report, the program, the
// three DLLs beside it, then the font and the subtitles; and what the checks
// share, the report's lines and the reading of files beside the software.
#include <strings.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "overlay/overlay.h"
#include "patcher/install.h"
#include "tools/common/io/read_file.h"
#include "tools/common/text/string_format.h"
#include "zamocheck_internal.h"

// Paths are UTF-8 here as everywhere in the tools (fs::u8path).
namespace fs = std::filesystem;

namespace zamo::zamocheck {

namespace {

// Runs the checks in sequence and gathers their findings in one report. CheckSoftware clears the
// report, lets CheckAll fill it through a ReportLines, and then has Finish add the summaries of
// hidden lines. Files are read through the ZamocheckIo passed in, of which kFileZamocheckIo is the
// one that reads the disk. A program that cannot be read, or that CheckProgram turns down, ends
// the run before the DLLs and subtitles are looked at.
const uint32_t kArgumentWordBytes = 4;

struct ListEntry {
  const char* name;
  uint32_t words;
};
#define ZAMOCHECK_LIST_ENTRY(name, words) {#name, words},
const ListEntry kVideoFunctions[] = {VIDEO_LIBRARY_FUNCTIONS(ZAMOCHECK_LIST_ENTRY)};
#undef ZAMOCHECK_LIST_ENTRY

// The context is the FileIo.
bool ReadFromDisk(void* context, const std::string& path, std::string* bytes, bool* missing, std::string* error) {
  std::error_code failed;
  const fs::path name = fs::u8path(path);
  *missing = !fs::exists(name, failed) && !failed;
  if (*missing) return false;
  if (fs::is_directory(name, failed)) {
    *error = path + " is a directory";
    return false;
  }
  return ReadWholeFile(*static_cast<const FileIo*>(context), path, *bytes, *error);
}

// Every check, in the order of the report.
void CheckAll(const ZamocheckIo& io, const std::string& directory, const std::string& binary,
              const SubtitleOptions& subtitles, SoftwareReport* report, ReportLines* out) {
  char path[patcher::kPathBufferBytes];
  if (!patcher::JoinPath(path, directory.c_str(), binary.c_str())) {
    report->binary = directory + "/" + binary;
    out->Error(EscapeControlBytes(report->binary) + ": longer than the patcher's " +
               std::to_string(patcher::kPathBufferBytes - 1) + " characters");
    return;
  }
  report->binary = path;
  std::string bytes, why;
  switch (ReadInput(io, path, &bytes, &why)) {
    case kFileMissing: out->Error(EscapeControlBytes(path) + ": no such file"); return;
    case kFileNotRead: out->Error(EscapeControlBytes(why)); return;
    case kFileRead: break;
  }
  if (!CheckProgram(path, bytes, report, out)) return;
  CheckDlls(io, directory, out);
  report->subtitled_movies = CheckSubtitles(io, directory, subtitles, out);
}

}  // namespace

ZamocheckIo FileZamocheckIo(const FileIo& files) { return {ReadFromDisk, &files, const_cast<FileIo*>(&files)}; }

// Builds names in the stdcall form, where the number after "@" is the size of the arguments in
// bytes: an entry of 3 words ends in "@12".
std::set<std::string> DecoratedNames(const char* word) {
  std::set<std::string> names;
  for (const ListEntry& entry : kVideoFunctions) {
    names.insert("_" + std::string(word) + entry.name + "@" + std::to_string(entry.words * kArgumentWordBytes));
  }
  return names;
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// `last_shown` is an index into the lines as they stood before any summary, so the result is built
// in a second vector; inserting in place would shift the later indices.
void ReportLines::Finish() {
  size_t summaries = 0;
  for (const KindCount& count : kinds) summaries += count.hidden > 0;
  if (summaries == 0) return;
  std::vector<ReportLine> all;
  all.reserve(lines->size() + summaries);
  for (size_t i = 0; i < lines->size(); ++i) {
    all.push_back(std::move((*lines)[i]));
    for (const KindCount& count : kinds) {
      if (count.hidden > 0 && count.last_shown == i) {
        // The summary takes the level of the line just before it. With 7 hidden, it reads "... and
        // 7 more like it".
        all.push_back({all.back().level, "... and " + std::to_string(count.hidden) + " more like it"});
      }
    }
  }
  lines->swap(all);
}

std::string Joined(const std::string& directory, const char* name) {
  char path[patcher::kPathBufferBytes];
  return patcher::JoinPath(path, directory.c_str(), name) ? path : std::string();
}

FileRead ReadInput(const ZamocheckIo& io, const std::string& path, std::string* bytes, std::string* why) {
  bool missing = false;
  if (io.read_file(io.context, path, bytes, &missing, why)) return kFileRead;
  return missing ? kFileMissing : kFileNotRead;
}

void CheckSoftware(const ZamocheckIo& io, const std::string& directory, const std::string& binary,
                   const SubtitleOptions& subtitles, SoftwareReport* report) {
  *report = SoftwareReport{};
  ReportLines out = {&report->lines, {}};
  CheckAll(io, directory, binary, subtitles, report, &out);
  out.Finish();
}

}  // namespace zamo::zamocheck
