// The run's cues: where they come from, and how the overlay gets them.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "file_io.h"
#include "file_platform.h"
#include "read_file.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// The overlay reads its file through these, from the bytes the run chose:
// it reads a file twice, so each open starts a new cursor over them.
struct MemoryFile {
  const std::string* bytes;
  size_t position;
};

const std::string* g_cue_bytes = nullptr;

void* OpenCueBytes(const char*) { return g_cue_bytes ? new (std::nothrow) MemoryFile{g_cue_bytes, 0} : nullptr; }

size_t ReadCueBytes(void* file, void* buffer, size_t bytes) {
  MemoryFile* memory = static_cast<MemoryFile*>(file);
  const size_t count = std::min(bytes, memory->bytes->size() - memory->position);
  memcpy(buffer, memory->bytes->data() + memory->position, count);
  memory->position += count;
  return count;
}

void CloseCueBytes(void* file) { delete static_cast<MemoryFile*>(file); }

// The bytes of the overlay's subtitle file for the run. `found` false: the
// movie has none of its own, and the run has no cues.
bool RunSubtitleBytes(const PipelineOptions& options, std::string& bytes, bool& found, std::string& error) {
  std::string path = options.subtitles;
  found = true;
  if (path.empty()) {
    char own[kSubtitlePathBytes];
    MakeSubtitlePath(options.movie.c_str(), own);
    path = own;
    FileIdentity identity;
    if (InspectPath(path.c_str(), identity) == kPathMissing) {
      found = false;
      return true;
    }
  }
  return ReadWholeFile(path, bytes, error);
}

}  // namespace

bool LoadRunCues(OverlayState& s, const PipelineOptions& options, std::string& error) {
  std::string bytes;
  bool found = false;
  if (!RunSubtitleBytes(options, bytes, found, error)) return false;
  if (!found) {
    CueTable* none = OverlayTakeCues(s);
    FreeCueTable(none);
    return true;
  }
  const CueFileIo io = {OpenCueBytes, ReadCueBytes, CloseCueBytes, kStdioCueFileIo.allocate};
  g_cue_bytes = &bytes;
  const CueTable* cues = OverlayLoadCues(s, "", &io);
  g_cue_bytes = nullptr;
  if (!cues) {
    error = (options.subtitles.empty() ? options.movie : options.subtitles) + ": not enough memory for its cues";
    return false;
  }
  return true;
}

}  // namespace zamo::zamopreview
