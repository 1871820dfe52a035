// Bad input through the exports, against the stand-in video library: hostile
// subtitle files, broken fonts, null arguments, destinations that change
// under the layout, and calls out of order. For each: what is loaded, what is
// drawn, that nothing is written outside the destination of the call, and
// that every export returns exactly what the video library returned.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "overlay/src/cue_file.h"
#include "overlay/src/exports.h"
#include "overlay/src/lifecycle.h"
#include "overlay/src/platform.h"
#include "overlay/src/video_library.h"
#include "tests/standin/standin.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

namespace {

namespace fs = std::filesystem;

const uint32_t kPitch = 2560, kRows = 480;  // 640 x 480, 32 bits per pixel
const uint32_t kMovieRows = 200;            // rows of the stand-in's rectangle
const size_t kGuardBytes = 4096;            // after every destination
const uint8_t kGuardMarker = 0xC7;
const size_t kMiB = 1 << 20;
const size_t kPieceChars = kCueLineBufferBytes - 1;

VideoWord Word(const void* p) { return reinterpret_cast<VideoWord>(p); }

// A destination of pitch x rows zero bytes, followed by guard bytes that no
// call may touch.
class Destination {
 public:
  Destination(uint32_t pitch, uint32_t rows)
      : pitch_(pitch), size_(size_t(pitch) * rows), bytes_(size_ + kGuardBytes, 0) {
    std::fill(bytes_.begin() + std::ptrdiff_t(size_), bytes_.end(), kGuardMarker);
  }
  uint8_t* data() { return bytes_.data(); }
  bool GuardIntact() const {
    return std::all_of(bytes_.begin() + std::ptrdiff_t(size_), bytes_.end(),
                       [](uint8_t b) { return b == kGuardMarker; });
  }
  // Whether the overlay drew: the stand-in paints only its top rows, and the
  // blanking writes zeros, so a non-zero byte below them is a glyph's.
  bool Drawn() const {
    const size_t below_movie = std::min(size_, size_t(kMovieRows) * pitch_);
    return std::any_of(bytes_.begin() + std::ptrdiff_t(below_movie), bytes_.begin() + std::ptrdiff_t(size_),
                       [](uint8_t b) { return b != 0; });
  }

 private:
  uint32_t pitch_;
  size_t size_;
  std::vector<uint8_t> bytes_;
};

// The last call the video library got must be `name` with these words, and
// the export must have returned its result.
void ExpectForwarded(const char* name, VideoWord result, std::vector<VideoWord> words) {
  ASSERT_GT(StandinCallCount(), 0u);
  const StandinCall* call = StandinCallAt(StandinCallCount() - 1);
  EXPECT_STREQ(call->name, name);
  ASSERT_EQ(call->words, words.size());
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(call->args[i], words[i]) << name << " word " << i;
  EXPECT_EQ(result, call->result) << name;
}

// Each case works in its own directory with the committed font, from a
// library state as at load.
class BadInput : public testing::Test {
 public:
  // Public, so that the cases of a table can call them.
  BadInput() : dir_(true) {
    StandinReset();
    ResetExportedOverlay();
    dir_.CopyFont();
    OverlayProcessAttach();
  }
  ~BadInput() override { ResetExportedOverlay(); }

  std::string MovieWithSubtitles(const std::string& subtitles) {
    dir_.Write("m.bis", subtitles);
    return dir_.Write("m.bik", "movie");
  }

  VideoWord Open(const char* path) {
    const VideoWord movie = ZamoOpen(Word(path), 0);
    ExpectForwarded("Open", movie, {Word(path), 0});
    return movie;
  }

  // One copy of `frame` into `dest`; checks the forwarding and the guard.
  void Copy(VideoWord movie, Destination& dest, uint32_t frame, uint32_t pitch = kPitch, uint32_t rows = kRows) {
    if (movie) StandinSetFrame(reinterpret_cast<MovieHandle>(movie), frame);
    const VideoWord result = ZamoCopyToBuffer(movie, Word(dest.data()), pitch, rows, 0, 0, 4);
    ExpectForwarded("CopyToBuffer", result, {movie, Word(dest.data()), pitch, rows, 0, 0, 4});
    EXPECT_TRUE(dest.GuardIntact()) << "a write after the destination of " << pitch << " x " << rows;
  }

  void Close(VideoWord movie) {
    const VideoWord result = ZamoClose(movie);
    ExpectForwarded("Close", result, {movie});
    EXPECT_EQ(ExportedOverlay().cues, nullptr);
    EXPECT_EQ(ExportedOverlay().font.face, nullptr);
  }

  ScopedTempDir dir_;
};

// Bytes from a fixed generator (the same on every platform), without "{" and
// without 0x1A, which would end the file.
std::string Garbage(size_t bytes) {
  std::mt19937 random(20261222);
  std::string out(bytes, '\0');
  for (char& c : out) {
    c = static_cast<char>(random() & 0xFF);
    if (c == '{' || c == '\x1A') c = '?';
  }
  return out;
}

std::string FiftyMiBWithTwoCues() {
  std::string file = "{1}{9}First\n";
  const std::string filler = std::string(79, 'x') + "\n";
  while (file.size() < 50 * kMiB) file += filler;
  return file + "{2}{3}Last\n";
}

std::string ManyCues(uint32_t count) {
  std::string file;
  char line[64];
  for (uint32_t i = 1; i <= count; ++i) {
    snprintf(line, sizeof line, "{%u}{%u}Cue %u\n", i, i + 1, i);
    file += line;
  }
  return file;
}

// "{1}{9}ab " repeated: 9 divides 4095, so every piece of the line begins
// with "{" and is a cue of its own.
const char kRepeatedCue[] = "{1}{9}ab ";
std::string TenMiBLine() {
  std::string line;
  const size_t pattern = strlen(kRepeatedCue);
  while (line.size() + pattern <= 10 * kMiB) line += kRepeatedCue;
  return line + "\n";
}
size_t PiecesOf(size_t chars) { return (chars + kPieceChars - 1) / kPieceChars; }

struct SubtitleCase {
  const char* name;
  std::function<std::string()> file;  // null: the subtitle path is a directory
  int64_t cues;                       // -1: no table
  uint32_t frame;                     // of the one copy
  uint32_t active;                    // the active cue after it
  bool drawn;
  const char* first_text;  // what the text of cue 1 begins with, or null
};

TEST_F(BadInput, SubtitleFiles) {
  static_assert(kPieceChars % (sizeof kRepeatedCue - 1) == 0, "pieces begin with the pattern");
  const SubtitleCase cases[] = {
      {"empty file", [] { return std::string(); }, 0, 1, 0, false, nullptr},
      {"50 MiB file", FiftyMiBWithTwoCues, 2, 1, 1, true, "First"},
      {"200,000 cues", [] { return ManyCues(200000); }, 200000, 150000, 150000, true, "Cue 1"},
      {"single line of 10 MiB", TenMiBLine, int64_t(PiecesOf(TenMiBLine().size())), 1, 1, true, "ab {1}{9}ab "},
      {"binary garbage", [] { return Garbage(1 << 16); }, 0, 1, 0, false, nullptr},
      {"binary garbage, then a cue line", [] { return Garbage(1 << 16) + "\n{1}{9}After garbage\n"; }, 1, 1, 1, true,
       "After garbage"},
      {"byte-order mark before the first cue", [] { return "\xEF\xBB\xBF{1}{9}Marked\n{2}{9}Plain\n"; }, 1, 1, 0, false,
       "Plain"},
      {"UTF-8 text, bytes kept as they are",
       [] {
         return "{1}{9}Gr\xC3\xBC\xC3\x9F"
                "e, caf\xC3\xA9\n";
       },
       1, 1, 1, true,
       "Gr\xC3\xBC\xC3\x9F"
       "e, caf\xC3\xA9"},
      {"NUL, CR and 0x1A only", [] { return std::string("\0\r\r\0\n\r\x1A{1}{9}Never\n", 19); }, 0, 1, 0, false,
       nullptr},
      // The host's stdio opens a directory and then reads nothing from it.
      {"subtitle path is a directory", nullptr, 0, 1, 0, false, nullptr},
  };
  for (const SubtitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    StandinReset();
    std::string movie_path = MovieWithSubtitles("");
    if (c.file) {
      dir_.Write("m.bis", c.file());
    } else {
      fs::remove(dir_.File("m.bis"));
      fs::create_directory(dir_.File("m.bis"));
    }
    const VideoWord movie = Open(movie_path.c_str());
    ASSERT_NE(movie, 0u);
    if (c.cues < 0) {
      EXPECT_EQ(ExportedOverlay().cues, nullptr);
    } else {
      ASSERT_NE(ExportedOverlay().cues, nullptr);
      EXPECT_EQ(ExportedOverlay().cues->count, uint64_t(c.cues));
      if (c.first_text && ExportedOverlay().cues->count > 0) {
        EXPECT_EQ(std::string(ExportedOverlay().cues->entries[1].text).substr(0, strlen(c.first_text)), c.first_text);
      }
    }
    Destination dest(kPitch, kRows);
    Copy(movie, dest, c.frame);
    EXPECT_EQ(ExportedOverlay().active_cue, c.active);
    EXPECT_EQ(dest.Drawn(), c.drawn);
    Close(movie);
    fs::remove_all(dir_.File("m.bis"));
  }
}

// The file operations of the reader, with a file that vanishes or is
// rewritten right before the second reading opens it.
struct ChangingFile {
  int opens;
  bool vanish;
  std::string rewrite;
};
void* OpenThenChange(void* context, const char* path) {
  ChangingFile* changing = static_cast<ChangingFile*>(context);
  if (++changing->opens == 2) {
    if (changing->vanish) {
      remove(path);
    } else {
      FILE* out = fopen(path, "wb");
      fwrite(changing->rewrite.data(), 1, changing->rewrite.size(), out);
      fclose(out);
    }
  }
  return kStdioCueFileIo.open(nullptr, path);
}

TEST_F(BadInput, SubtitleFileChangingBetweenTheTwoReadings) {
  ChangingFile changing;
  const CueFileIo io = {OpenThenChange, kStdioCueFileIo.read, kStdioCueFileIo.close, kStdioCueFileIo.allocate,
                        &changing};
  struct Case {
    const char* name;
    bool vanish;
    const char* rewrite;
    uint32_t cues;
    const char* last_text;
  };
  const Case cases[] = {
      {"disappears", true, "", 0, nullptr},
      {"replaced by other cues", false, "{5}{6}New one\n{7}{8}New two\n", 2, "New two"},
      {"grows: only the counted room is filled", false, "{1}{2}a\n{3}{4}b\n{5}{6}c\n{7}{8}d\n", 2, "b"},
      {"shrinks to nothing", false, "", 0, nullptr},
      {"becomes garbage", false, "\xFF\xFE\x00\x01garbage\n", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changing = ChangingFile{0, c.vanish, c.rewrite};
    const std::string path = dir_.Write("m.bis", "{1}{2}One\n{3}{4}Two\n");
    CueTable* table = LoadCueFile(path.c_str(), &io);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(changing.opens, 2);
    EXPECT_EQ(table->count, c.cues);
    if (c.last_text) {
      EXPECT_STREQ(table->entries[table->count].text, c.last_text);
    }
    FreeCueTable(table);
  }
}

TEST_F(BadInput, FontFiles) {
  const std::string font = ReadFileBytes(CommittedFontPath());
  struct Case {
    const char* name;
    std::string bytes;
    bool directory;
  };
  const Case cases[] = {
      {"not a font", "This is not a font, only text.\n", false},
      {"empty font file", "", false},
      {"truncated to 1 KiB", font.substr(0, 1024), false},
      {"truncated to half", font.substr(0, font.size() / 2), false},
      {"font path is a directory", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandinReset();
    fs::remove_all(dir_.File("subfont.ttf"));
    if (c.directory) {
      fs::create_directory(dir_.File("subfont.ttf"));
    } else {
      dir_.Write("subfont.ttf", c.bytes);
    }
    const std::string movie_path = MovieWithSubtitles("{1}{9}Text that would be drawn\n");
    const VideoWord movie = Open(movie_path.c_str());
    EXPECT_EQ(ExportedOverlay().font.face, nullptr) << "no face from a broken font";
    Destination dest(kPitch, kRows);
    Copy(movie, dest, 1);
    EXPECT_EQ(ExportedOverlay().active_cue, 1u) << "the schedule runs without a font";
    EXPECT_FALSE(dest.Drawn());
    Close(movie);
  }
  // The whole font draws, so the cases above differ from it only in the font.
  fs::remove_all(dir_.File("subfont.ttf"));
  dir_.CopyFont();
  const std::string movie_path = MovieWithSubtitles("{1}{9}Text that would be drawn\n");
  const VideoWord movie = Open(movie_path.c_str());
  Destination dest(kPitch, kRows);
  Copy(movie, dest, 1);
  EXPECT_TRUE(dest.Drawn());
  Close(movie);
}

// A subtitle file at the movie path's first 1023 characters with the last
// one made "s", under directories of 200-character names.
std::string LongMoviePath(const ScopedTempDir& dir, size_t length) {
  std::string path = dir.path();
  while (path.size() + 201 < kSubtitlePathBytes - 1) path += "/" + std::string(200, 'd');
  fs::create_directories(path);
  path += "/";
  path += std::string(length - path.size(), 'm');
  return path;
}

// The calls out of the usual order or with null and changing arguments, one
// function each, run from a freshly loaded library.
const char kCues[] = "{1}{5}First cue\n{5}{9}Second cue\n{9}{20}Third cue\n";

void MoviePathOf5000CharactersLoadsTheCutPath(BadInput& b) {
  const std::string movie_path = LongMoviePath(b.dir_, 5000);
  std::string subtitles = movie_path.substr(0, kSubtitlePathBytes - 1);
  subtitles.back() = 's';
  FILE* out = fopen(subtitles.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  fputs("{1}{9}From the cut path\n", out);
  fclose(out);
  // The stand-in can't open a path that long; the subtitles load from the cut one.
  EXPECT_EQ(b.Open(movie_path.c_str()), 0u);
  ASSERT_NE(ExportedOverlay().cues, nullptr);
  EXPECT_EQ(ExportedOverlay().cues->count, 1u);
  EXPECT_STREQ(ExportedOverlay().cues->entries[1].text, "From the cut path");
  b.Close(0);
}

void NullMoviePathLoadsNothing(BadInput& b) {
  EXPECT_EQ(b.Open(nullptr), 0u);
  EXPECT_EQ(ExportedOverlay().cues, nullptr);
  Destination dest(kPitch, kRows);
  b.Copy(0, dest, 1);
  EXPECT_FALSE(dest.Drawn());
  b.Close(0);
}

void NullHandleLaysOutButLeavesTheSchedule(BadInput& b) {
  const VideoWord movie = b.Open(b.MovieWithSubtitles(kCues).c_str());
  Destination dest(kPitch, kRows);
  b.Copy(0, dest, 1);
  EXPECT_TRUE(ExportedOverlay().layout.ready);
  EXPECT_EQ(ExportedOverlay().active_cue, 0u);
  EXPECT_FALSE(dest.Drawn());
  b.Copy(movie, dest, 1);
  EXPECT_EQ(ExportedOverlay().active_cue, 1u);
  b.Close(movie);
}

void NullDestinationLaysOutNothingAndForwards(BadInput& b) {
  const VideoWord movie = b.Open(b.MovieWithSubtitles(kCues).c_str());
  StandinSetFrame(reinterpret_cast<MovieHandle>(movie), 1);
  const VideoWord result = ZamoCopyToBuffer(movie, 0, kPitch, kRows, 0, 0, 4);
  ExpectForwarded("CopyToBuffer", result, {movie, 0, kPitch, kRows, 0, 0, 4});
  EXPECT_FALSE(ExportedOverlay().layout.ready);
  b.Close(movie);
}

void CurrentDirectoryTooLongForTheFontPath(BadInput& b) {
  std::string deep = b.dir_.path();
  while (deep.size() < kFontPathBytes) deep += "/" + std::string(100, 'c');
  fs::create_directories(deep);
  fs::copy_file(CommittedFontPath(), deep + "/subfont.ttf");
  fs::current_path(deep);
  OverlayProcessAttach();
  EXPECT_STREQ(ExportedOverlay().font.font_path, "") << "no path rather than a cut one";
  const VideoWord movie = b.Open(b.MovieWithSubtitles(kCues).c_str());
  Destination dest(kPitch, kRows);
  b.Copy(movie, dest, 1);
  EXPECT_EQ(ExportedOverlay().active_cue, 1u);
  EXPECT_FALSE(dest.Drawn());
  b.Close(movie);
  fs::current_path(b.dir_.path());
  OverlayProcessAttach();
}

void PitchAndHeightChangeBetweenCalls(BadInput& b) {
  const VideoWord movie = b.Open(b.MovieWithSubtitles(kCues).c_str());
  Destination first(kPitch, kRows);
  b.Copy(movie, first, 1);
  EXPECT_TRUE(first.Drawn());
  struct Geometry {
    uint32_t pitch, rows, frame;
  };
  // Each frame starts a cue, so each copy clears the band and draws.
  const Geometry geometries[] = {{1280, 480, 5}, {kPitch * 2, 480, 9}, {kPitch, 440, 1}, {kPitch, 1, 5},
                                 {1, 1, 9},      {kPitch, 960, 1},     {0, 480, 5},      {kPitch, 0, 9}};
  for (const Geometry& g : geometries) {
    SCOPED_TRACE(testing::Message() << g.pitch << " x " << g.rows);
    Destination dest(g.pitch, g.rows);
    b.Copy(movie, dest, g.frame, g.pitch, g.rows);
    EXPECT_NE(ExportedOverlay().active_cue, 0u);
    if (g.frame == 1) b.Copy(movie, dest, 20, g.pitch, g.rows);  // ends the cue for the next
  }
  // Larger than the layout: drawn at the layout's rows, inside it.
  Destination larger(kPitch * 2, kRows * 2);
  b.Copy(movie, larger, 1, kPitch * 2, kRows * 2);
  EXPECT_TRUE(larger.Drawn());
  b.Close(movie);
}

void CopyAfterCloseDrawsNothing(BadInput& b) {
  const std::string movie_path = b.MovieWithSubtitles(kCues);
  const VideoWord first = b.Open(movie_path.c_str());
  const VideoWord second = b.Open(movie_path.c_str());
  Destination dest(kPitch, kRows);
  b.Copy(second, dest, 1);
  b.Close(second);
  Destination after(kPitch, kRows);
  b.Copy(first, after, 1);
  EXPECT_TRUE(ExportedOverlay().layout.ready);
  EXPECT_EQ(ExportedOverlay().active_cue, 0u) << "no cue table after the close";
  EXPECT_FALSE(after.Drawn());
  b.Close(first);
}

void CloseWithoutOpen(BadInput& b) {
  b.Close(0);
  const VideoWord movie = b.Open(b.MovieWithSubtitles(kCues).c_str());
  b.Close(movie);
  b.Close(0);
}

void OpenCloseOpenDrawsAgain(BadInput& b) {
  const std::string movie_path = b.MovieWithSubtitles(kCues);
  VideoWord movie = b.Open(movie_path.c_str());
  Destination first(kPitch, kRows);
  b.Copy(movie, first, 1);
  b.Close(movie);
  movie = b.Open(movie_path.c_str());
  ASSERT_NE(ExportedOverlay().font.face, nullptr);
  Destination again(kPitch, kRows);
  b.Copy(movie, again, 1);
  EXPECT_EQ(ExportedOverlay().active_cue, 1u);
  EXPECT_TRUE(again.Drawn());
  b.Close(movie);
}

struct CallCase {
  const char* name;
  void (*run)(BadInput&);
};

const CallCase kCallCases[] = {
    {"MoviePathOf5000CharactersLoadsTheCutPath", MoviePathOf5000CharactersLoadsTheCutPath},
    {"NullMoviePathLoadsNothing", NullMoviePathLoadsNothing},
    {"NullHandleLaysOutButLeavesTheSchedule", NullHandleLaysOutButLeavesTheSchedule},
    {"NullDestinationLaysOutNothingAndForwards", NullDestinationLaysOutNothingAndForwards},
    {"CurrentDirectoryTooLongForTheFontPath", CurrentDirectoryTooLongForTheFontPath},
    {"PitchAndHeightChangeBetweenCalls", PitchAndHeightChangeBetweenCalls},
    {"CopyAfterCloseDrawsNothing", CopyAfterCloseDrawsNothing},
    {"CloseWithoutOpen", CloseWithoutOpen},
    {"OpenCloseOpenDrawsAgain", OpenCloseOpenDrawsAgain},
};

// So that a failure names its case rather than the record's bytes.
void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

class BadInputCall : public BadInput, public testing::WithParamInterface<CallCase> {};

TEST_P(BadInputCall, ForwardsAndStaysInsideTheDestination) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(Calls, BadInputCall, testing::ValuesIn(kCallCases),
                         [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

}  // namespace
