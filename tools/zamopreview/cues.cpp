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

struct LineCount {
  std::vector<uint32_t>* lines;
  uint32_t line;  // of the piece being visited, from 1
};

// A piece is a cue line when the overlay's reader takes a cue from it alone.
void CountPiece(void* context, const char* piece, size_t length) {
  LineCount* count = static_cast<LineCount*>(context);
  const std::string alone(piece, length);
  const std::string* outer = g_cue_bytes;
  g_cue_bytes = &alone;
  const CueFileIo io = {OpenCueBytes, ReadCueBytes, CloseCueBytes, kStdioCueFileIo.allocate};
  CueTable* table = LoadCueFile("", &io);
  g_cue_bytes = outer;
  if (table && table->count > 0) count->lines->push_back(count->line);
  FreeCueTable(table);
  if (length > 0 && piece[length - 1] == '\n') ++count->line;
}

}  // namespace

std::vector<uint32_t> RunCueLines(const PipelineOptions& options) {
  std::string bytes, error;
  bool found = false;
  std::vector<uint32_t> lines(1, 0);
  if (!RunSubtitleBytes(options, bytes, found, error) || !found) return {};
  const CueFileIo io = {OpenCueBytes, ReadCueBytes, CloseCueBytes, kStdioCueFileIo.allocate};
  LineCount count{&lines, 1};
  g_cue_bytes = &bytes;
  const bool read = ReadCueFilePieces("", CountPiece, &count, &io);
  g_cue_bytes = nullptr;
  return read ? lines : std::vector<uint32_t>();
}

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
