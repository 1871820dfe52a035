// The subtitle file reader: text-mode translation over binary reads, the
// line pieces, the two readings (count, then load), the "{%d}{%d}" number
// scan, the brace scan that finds a cue's text, and the cue table's lookup
// and release.
//
// The file is read in binary and translated here, so that both builds read
// it as the shipping platform's text mode does and no runtime's own scan
// decides a result.
#include "cue_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace zamo::overlay {

namespace {

// Bytes asked of `io->read` at a time; the line pieces are cut from these.
constexpr size_t kChunkBytes = 65536;
// The most characters one read of a line yields, the newline included.
constexpr size_t kLinePieceChars = kCueLineBufferBytes - 1;
// Text mode ends the file at this byte.
constexpr int kEndOfFileByte = 0x1A;
// Keeps capacity + 1 entries countable in 32 bits.
constexpr uint32_t kMaxCapacity = UINT32_MAX - 1;

void* StdioOpen(void*, const char* path) { return fopen(path, "rb"); }

size_t StdioRead(void*, void* file, void* buffer, size_t bytes) {
  return fread(buffer, 1, bytes, static_cast<FILE*>(file));
}

void StdioClose(void*, void* file) { fclose(static_cast<FILE*>(file)); }

void* StdioAllocate(void*, size_t bytes) { return malloc(bytes); }

// One open file, read a chunk at a time and translated on the way out.
struct CueReader {
  const CueFileIo* io;
  void* file;
  unsigned char* chunk;  // kChunkBytes
  size_t used;           // bytes of the chunk that hold file data
  size_t next;           // the next byte of the chunk to hand out
  bool ended;            // the file gave no more bytes, or 0x1A came
};

// Makes sure a raw byte waits at `next`; false at the end of the file. A
// read of 0 bytes (the end, or an error) ends the reading for good.
bool Refill(CueReader* reader) {
  if (reader->next < reader->used) return true;
  if (reader->ended) return false;
  reader->used = reader->io->read(reader->io->context, reader->file, reader->chunk, kChunkBytes);
  reader->next = 0;
  if (reader->used == 0) reader->ended = true;
  return reader->used != 0;
}

// The next character as text mode gives it, or -1 at the end. A carriage
// return is dropped only when a newline follows it directly, also across a
// chunk's end; 0x1A ends the file, even inside a line.
int NextChar(CueReader* reader) {
  if (!Refill(reader)) return -1;
  int c = reader->chunk[reader->next++];
  if (c == kEndOfFileByte) {
    reader->ended = true;
    reader->used = reader->next = 0;
    return -1;
  }
  if (c == '\r' && Refill(reader) && reader->chunk[reader->next] == '\n') {
    ++reader->next;
    return '\n';
  }
  return c;
}

// Reads the next piece of a line into `line` (kCueLineBufferBytes bytes):
// the characters up to and including the next newline, at most
// kLinePieceChars of them, terminated. Returns the number of characters
// read, 0 at the end of the file.
size_t ReadLinePiece(CueReader* reader, char* line) {
  size_t length = 0;
  while (length < kLinePieceChars) {
    // The bytes that text mode passes on unchanged are copied straight from
    // the chunk: a file is read twice per open, and taking each of them
    // through NextChar made most of the loading's time.
    const unsigned char* chunk = reader->chunk;
    size_t next = reader->next;
    size_t end = reader->used;
    if (end - next > kLinePieceChars - length) end = next + (kLinePieceChars - length);
    while (next < end && chunk[next] != '\n' && chunk[next] != '\r' && chunk[next] != kEndOfFileByte)
      line[length++] = static_cast<char>(chunk[next++]);
    reader->next = next;
    if (length == kLinePieceChars) break;

    int c = NextChar(reader);
    if (c < 0) break;
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  line[length] = '\0';
  return length;
}

bool OpenReader(CueReader* reader, const char* path) {
  reader->file = reader->io->open(reader->io->context, path);
  reader->used = reader->next = 0;
  reader->ended = false;
  return reader->file != nullptr;
}

void CloseReader(CueReader* reader) {
  reader->io->close(reader->io->context, reader->file);
  reader->file = nullptr;
}

// Opens the file for its first reading and takes the chunk that every
// reading of it goes through. False, holding nothing, when either fails.
bool StartReading(CueReader* reader, const char* path) {
  if (path == nullptr || !OpenReader(reader, path)) return false;
  reader->chunk = static_cast<unsigned char*>(reader->io->allocate(reader->io->context, kChunkBytes));
  if (reader->chunk != nullptr) return true;
  CloseReader(reader);
  return false;
}

// The first reading: one entry of room for every piece that the second
// reading could load as a cue, and for the other pieces of two or more
// characters. A piece of one character other than "{" (an empty line's
// newline) takes no room.
uint32_t CountCapacity(CueReader* reader, char* line) {
  uint32_t capacity = 0;
  while (ReadLinePiece(reader, line) != 0) {
    size_t content = strlen(line);  // a NUL ends the content
    bool takes_room = content != 1 || line[0] == '{';
    if (takes_room && capacity < kMaxCapacity) ++capacity;
  }
  return capacity;
}

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "%d" conversion at `*cursor`: white space, an optional sign, then at
// least one decimal digit, or the conversion fails and `*value` is left
// alone. A value outside 32 bits becomes the nearest end of the range, the
// same on every build (the runtimes' own scans disagree there).
bool ScanInt32(const char** cursor, int32_t* value) {
  const char* p = *cursor;
  while (IsScanSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  // Magnitude stops growing past 2^31, which saturates either sign.
  const int64_t limit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (magnitude <= limit) magnitude = magnitude * 10 + (*p - '0');
  }
  if (negative) {
    *value = magnitude >= limit ? INT32_MIN : static_cast<int32_t>(-magnitude);
  } else {
    *value = magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
  }
  *cursor = p;
  return true;
}

// The "{%d}{%d}" scan: stops at the first mismatch; what it doesn't reach
// keeps its value.
void ScanCueFrames(const char* line, Cue* cue) {
  const char* p = line;
  if (*p++ != '{') return;
  if (!ScanInt32(&p, &cue->start_frame)) return;
  if (*p++ != '}') return;
  if (*p++ != '{') return;
  ScanInt32(&p, &cue->end_frame);
}

// Where a cue line's text begins: right after the second "}" counted from
// the line's second character on, where the character after each "}"
// counted is passed over unseen. Without a second "}", the terminator. The
// line is at least its "{" long, so the scan starts inside it, and a pass
// over the terminator ends the scan without reading beyond it.
const char* FindCueText(const char* line, size_t length) {
  const char* end = line + length;
  int braces = 0;
  for (const char* p = line + 1; p < end; ++p) {
    if (*p != '}') continue;
    if (++braces == 2) return p + 1;
    ++p;  // passed over unseen
  }
  return end;
}

// Copies a text into an allocation of exactly its length plus one.
char* CopyText(const CueFileIo* io, const char* text, size_t length) {
  char* copy = static_cast<char*>(io->allocate(io->context, length + 1));
  if (copy == nullptr) return nullptr;
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// The second reading: loads the cue lines until the end of the file or
// until the counted room is full, whichever comes first, so a file that
// grew since the count can't overflow the entries. A text that can't be
// allocated ends the loading; the cues before it stay.
void LoadCues(CueReader* reader, char* line, CueTable* table, uint32_t capacity) {
  while (table->count < capacity && ReadLinePiece(reader, line) != 0) {
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
    if (line[0] != '{') continue;
    Cue* cue = &table->entries[table->count + 1];
    cue->start_frame = 0;
    cue->end_frame = 0;
    ScanCueFrames(line, cue);
    const char* text = FindCueText(line, length);
    cue->text = CopyText(reader->io, text, static_cast<size_t>(line + length - text));
    if (cue->text == nullptr) return;
    ++table->count;
  }
}

// Makes a table of capacity + 1 entries with the sentinel at entry 0, or
// null when it can't be allocated.
CueTable* MakeTable(const CueFileIo* io, uint32_t capacity) {
  size_t entries = static_cast<size_t>(capacity) + 1;
  if (entries > SIZE_MAX / sizeof(Cue)) return nullptr;
  CueTable* table = static_cast<CueTable*>(io->allocate(io->context, sizeof(CueTable)));
  if (table == nullptr) return nullptr;
  table->entries = static_cast<Cue*>(io->allocate(io->context, entries * sizeof(Cue)));
  if (table->entries == nullptr) {
    free(table);
    return nullptr;
  }
  table->entries[0].start_frame = 0;
  table->entries[0].end_frame = 0;
  table->entries[0].text = nullptr;
  table->count = 0;
  return table;
}

}  // namespace

const CueFileIo kStdioCueFileIo = {StdioOpen, StdioRead, StdioClose, StdioAllocate, nullptr};

CueTable* LoadCueFile(const char* path, const CueFileIo* io) {
  CueReader reader = {io, nullptr, nullptr, 0, 0, false};
  if (!StartReading(&reader, path)) return nullptr;
  char line[kCueLineBufferBytes];
  uint32_t capacity = CountCapacity(&reader, line);
  CloseReader(&reader);

  CueTable* table = MakeTable(io, capacity);
  // A file that can't be opened again gives a table without cues.
  if (table != nullptr && capacity != 0 && OpenReader(&reader, path)) {
    LoadCues(&reader, line, table, capacity);
    CloseReader(&reader);
  }
  free(reader.chunk);
  return table;
}

bool ReadCueFilePieces(const char* path, CuePieceVisitor visit, void* context, const CueFileIo* io) {
  CueReader reader = {io, nullptr, nullptr, 0, 0, false};
  if (!StartReading(&reader, path)) return false;
  char line[kCueLineBufferBytes];
  size_t length;
  while ((length = ReadLinePiece(&reader, line)) != 0) visit(context, line, length);
  CloseReader(&reader);
  free(reader.chunk);
  return true;
}

void FreeCueTable(CueTable* table) {
  if (table == nullptr) return;
  for (uint32_t i = 1; i <= table->count; ++i) free(table->entries[i].text);
  free(table->entries);
  free(table);
}

uint32_t FindCue(const CueTable* table, uint32_t frame) {
  if (table == nullptr) return 0;
  for (uint32_t i = 1; i <= table->count; ++i) {
    if (static_cast<uint32_t>(table->entries[i].start_frame) == frame) return i;
  }
  return 0;
}

}  // namespace zamo::overlay
