// Fuzz harness of the subtitle reader: arbitrary bytes as a subtitle file,
// read through memory file operations with arbitrary read sizes, a file that
// may change or vanish between the two readings, and an allocation that may
// fail. The table must equal what a plain reference reading of the same
// bytes gives.
//
// Input: one byte of options, one byte of read size (0: as much as asked),
// one byte naming the allocation that fails (0: none), then the file. With
// the "changes" option two more bytes give where the file's bytes split into
// what the first reading and what the second reading sees.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "overlay/src/cue_file.h"

using namespace zamo::overlay;

namespace {

enum : uint8_t {
  kFileChanges = 1 << 0,      // the second reading sees other bytes
  kSecondOpenFails = 1 << 1,  // the file vanishes before the second reading
};

const size_t kPieceChars = kCueLineBufferBytes - 1;

// The memory file system of one run.
struct MemoryFiles {
  std::string first, second;  // what each opening reads
  size_t read_size;           // 0: whatever is asked
  int opens;
  bool second_open_fails;
  int allocations;
  int allocation_that_fails;  // 0: none
  bool allocation_failed;
};
MemoryFiles* Files(void* context) { return static_cast<MemoryFiles*>(context); }

struct MemoryFile {
  const std::string* bytes;
  size_t at;
};

void* MemoryOpen(void* context, const char*) {
  MemoryFiles* files = Files(context);
  ++files->opens;
  if (files->opens == 2 && files->second_open_fails) return nullptr;
  return new MemoryFile{files->opens == 1 ? &files->first : &files->second, 0};
}

size_t MemoryRead(void* context, void* file, void* buffer, size_t bytes) {
  MemoryFile* f = static_cast<MemoryFile*>(file);
  const size_t read_size = Files(context)->read_size;
  if (read_size != 0 && bytes > read_size) bytes = read_size;
  size_t left = f->bytes->size() - f->at;
  if (bytes > left) bytes = left;
  memcpy(buffer, f->bytes->data() + f->at, bytes);
  f->at += bytes;
  return bytes;
}

void MemoryClose(void*, void* file) { delete static_cast<MemoryFile*>(file); }

void* MemoryAllocate(void* context, size_t bytes) {
  MemoryFiles* files = Files(context);
  if (++files->allocations == files->allocation_that_fails) {
    files->allocation_failed = true;
    return nullptr;
  }
  return malloc(bytes);
}

// --- The reference: the subtitle file's rules, written as plainly as possible.

struct ExpectedCue {
  int32_t start = 0, end = 0;
  std::string text;
};

// Text mode of the shipping platform: CR before LF dropped, 0x1A ends the file.
std::string TextMode(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1A') break;
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += raw[i];
  }
  return out;
}

// The pieces one read at a time gives: up to and including a newline, at
// most 4095 characters.
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t newline = text.find('\n', at);
    size_t length = newline == std::string::npos ? text.size() - at : newline + 1 - at;
    if (length > kPieceChars) length = kPieceChars;
    pieces.push_back(text.substr(at, length));
    at += length;
  }
  return pieces;
}

// What a piece holds before its first NUL.
std::string Content(const std::string& piece) { return piece.substr(0, piece.find('\0')); }

// The room the first reading counts: a piece whose content isn't exactly
// one character, or that begins with "{".
uint32_t Room(const std::vector<std::string>& pieces) {
  uint32_t room = 0;
  for (const std::string& piece : pieces) room += Content(piece).size() != 1 || piece[0] == '{';
  return room;
}

// "%d" by the C library's strtol, kept to the signed 32-bit range.
bool ScanNumber(const char** cursor, int32_t* value) {
  char* end = nullptr;
  long long number = strtoll(*cursor, &end, 10);
  if (end == *cursor) return false;
  if (number > INT32_MAX) number = INT32_MAX;
  if (number < INT32_MIN) number = INT32_MIN;
  *value = static_cast<int32_t>(number);
  *cursor = end;
  return true;
}

ExpectedCue ReferenceCue(const std::string& piece) {
  std::string line = Content(piece);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  ExpectedCue cue;
  const char* p = line.c_str() + 1;
  if (ScanNumber(&p, &cue.start) && *p == '}' && p[1] == '{') {
    p += 2;
    ScanNumber(&p, &cue.end);
  }
  // The text begins after the second "}" counted from the second character;
  // the character after each counted "}" is passed over unseen.
  size_t begins = line.size();
  int braces = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] != '}') continue;
    if (++braces == 2) {
      begins = i + 1;
      break;
    }
    ++i;
  }
  cue.text = line.substr(begins);
  return cue;
}

std::vector<ExpectedCue> ReferenceCues(const std::vector<std::string>& pieces, uint32_t room) {
  std::vector<ExpectedCue> cues;
  for (const std::string& piece : pieces) {
    if (cues.size() == room) break;
    if (piece[0] == '{') cues.push_back(ReferenceCue(piece));
  }
  return cues;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const uint8_t options = input.Byte();
  MemoryFiles files{};
  files.read_size = input.Byte();
  files.allocation_that_fails = input.Byte();
  files.second_open_fails = options & kSecondOpenFails;
  if (options & kFileChanges) {
    const size_t split = input.Half();
    files.first = input.Bytes(split);
    files.second = input.Rest();
  } else {
    files.first = files.second = input.Rest();
  }

  const CueFileIo io = {MemoryOpen, MemoryRead, MemoryClose, MemoryAllocate, &files};
  CueTable* table = LoadCueFile("movie.bis", &io);
  if (table == nullptr) {
    // Only a failed allocation of the table itself gives none for a file that opens.
    FUZZ_CHECK(files.allocation_failed);
    return 0;
  }
  FUZZ_CHECK(files.opens <= 2);

  const uint32_t room = Room(Pieces(TextMode(files.first)));
  std::vector<ExpectedCue> expected;
  if (!files.second_open_fails) expected = ReferenceCues(Pieces(TextMode(files.second)), room);
  if (!files.allocation_failed) {
    FUZZ_CHECK(table->count == expected.size());
  } else {
    // A failed allocation of a text ends the loading: what came before stays.
    FUZZ_CHECK(table->count <= expected.size());
  }
  const Cue& sentinel = table->entries[0];
  FUZZ_CHECK(sentinel.start_frame == 0 && sentinel.end_frame == 0 && sentinel.text == nullptr);
  for (uint32_t i = 1; i <= table->count; ++i) {
    const Cue& cue = table->entries[i];
    const ExpectedCue& want = expected[i - 1];
    FUZZ_CHECK(cue.start_frame == want.start);
    FUZZ_CHECK(cue.end_frame == want.end);
    FUZZ_CHECK(cue.text != nullptr && strlen(cue.text) == want.text.size());
    FUZZ_CHECK(memcmp(cue.text, want.text.data(), want.text.size()) == 0);
  }
  // A lookup finds the first cue with that start frame, and never the sentinel.
  const uint32_t looked_up = table->count < 64 ? table->count : 64;
  for (uint32_t i = 1; i <= looked_up; ++i) {
    const uint32_t found = FindCue(table, static_cast<uint32_t>(table->entries[i].start_frame));
    FUZZ_CHECK(found >= 1 && found <= i);
    FUZZ_CHECK(table->entries[found].start_frame == table->entries[i].start_frame);
  }
  FreeCueTable(table);
  return 0;
}
