// The probe's recording through the probe's exports, against the stand-in
// video library: the lines it writes for each way of playing (and that the
// tools' reader reads them all), that a record
// that can't be written changes no call and no pixel, and that the real file
// is appended to, movie after movie.
#include "overlay/src/probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "overlay/src/exports.h"
#include "overlay/src/platform.h"
#include "overlay/src/recording.h"
#include "overlay/src/video_library.h"
#include "tests/standin/standin.h"
#include "tests/support/test_support.h"
#include "tools/common/probe/probe_record.h"

using namespace zamo::overlay;

namespace {

const uint32_t kPitch = 2560, kRows = 480;  // bytes, rows: 640 x 480 at 32 bits
const uint32_t kFlags = 4;                  // the stand-in's 4 bytes per pixel
const uint8_t kFill = 0xA5;

VideoWord Word(const void* p) { return reinterpret_cast<VideoWord>(p); }

// The record file as the test's memory: what was written, and the failures
// it was told to give.
struct MemoryRecord {
  std::string text;
  bool fail_open = false;
  int fail_write = -1;  // the write (counted from 0) that fails; -1: none
  // Counts refused writes too and runs on from movie to movie, so fail_write strikes once in a run
  // and a later movie can record normally.
  int writes = 0;
  int opens = 0, closes = 0;
  int writes_after_failure = 0;
  bool failed = false;
};

void* MemoryOpen(void* context, const char* name) {
  MemoryRecord& m = *static_cast<MemoryRecord*>(context);
  EXPECT_STREQ(name, "zamo-probe.txt");
  ++m.opens;
  m.failed = false;
  return m.fail_open ? nullptr : &m;
}

bool MemoryWrite(void* context, void*, const char* text, size_t bytes) {
  MemoryRecord& m = *static_cast<MemoryRecord*>(context);
  if (m.failed) ++m.writes_after_failure;
  // The count from before this write is compared: with fail_write 1, write 0 is kept and write 1
  // is refused. The text of a refused write is not added.
  if (m.writes++ == m.fail_write) {
    m.failed = true;
    return false;
  }
  m.text.append(text, bytes);
  return true;
}

void MemoryClose(void* context, void*) { ++static_cast<MemoryRecord*>(context)->closes; }

// One movie as the software plays it.
struct Play {
  const char* movie;
  const char* subtitles;  // null: no subtitle file
  bool exists;            // false: the video library opens no movie
  std::vector<uint32_t> frames;
  uint32_t buffers;  // destinations used in turn
  uint32_t pitch, rows;
  uint32_t repitch_from, repitch;  // from copy k on, a buffer of this pitch (0: never)
  uint32_t x, y;
};

// Plays the movies through the exports in the test's directory. Returns every
// destination after its copy, in order, and checks each result against the
// stand-in's.
std::vector<std::vector<uint8_t>> PlayAll(const ScopedTempDir& dir, const std::vector<Play>& plays) {
  std::vector<std::vector<uint8_t>> shown;
  for (const Play& p : plays) {
    if (p.exists) dir.Write(p.movie, "stand-in movie\n");
    // Nothing here removes files, so a play with no subtitles needs a movie name whose .bis no
    // earlier play in the directory has written. Only the last letter of the name changes: a.bik
    // gives a.bis.
    if (p.subtitles) {
      std::string name = p.movie;
      name.back() = 's';
      dir.Write(name, p.subtitles);
    }
    const VideoWord movie = ZamoOpen(Word(p.movie), 0);
    EXPECT_EQ(movie, StandinCallAt(StandinCallCount() - 1)->result);
    uint32_t pitch = p.pitch;
    std::vector<std::vector<uint8_t>> buffers(p.buffers, std::vector<uint8_t>(size_t(pitch) * p.rows, kFill));
    for (size_t k = 0; k < p.frames.size(); ++k) {
      if (p.repitch_from && k == p.repitch_from) {
        pitch = p.repitch;
        // A larger size moves the buffer to new storage: in the e.bik case 1280 * 480 = 614400
        // bytes grow to 2816 * 480 = 1351680, and the close line expects 2 destinations although
        // the play has one buffer.
        for (std::vector<uint8_t>& b : buffers) b.assign(size_t(pitch) * p.rows, kFill);
      }
      std::vector<uint8_t>& buffer = buffers[k % buffers.size()];
      if (movie) StandinSetFrame(reinterpret_cast<MovieHandle>(movie), p.frames[k]);
      const VideoWord result = ZamoCopyToBuffer(movie, Word(buffer.data()), pitch, p.rows, p.x, p.y, kFlags);
      EXPECT_EQ(result, StandinCallAt(StandinCallCount() - 1)->result);
      shown.push_back(buffer);
    }
    const VideoWord closed = ZamoClose(movie);
    EXPECT_EQ(closed, StandinCallAt(StandinCallCount() - 1)->result);
  }
  return shown;
}

// Both ends are included, and first above last gives no frames. last must stay below the largest
// uint32_t, or f <= last would hold for ever.
std::vector<uint32_t> Range(uint32_t first, uint32_t last) {
  std::vector<uint32_t> frames;
  for (uint32_t f = first; f <= last; ++f) frames.push_back(f);
  return frames;
}

class Probe : public testing::Test {
 protected:
  // dir_ is built before this body runs, so the attach and the bare movie names work in the test's
  // directory. The recording's io goes in after the reset and before a movie is opened.
  Probe() : dir_(true) {
    StandinReset();
    ResetExportedOverlay();
    OverlayProcessAttach();
    dir_.CopyFont();
    io_ = {MemoryOpen, MemoryWrite, MemoryClose, &memory_};
    SetRecordingFileIo(&io_);
  }
  // The overlay is reset while io_ and memory_ still exist, so a record left open can be finished
  // through them; then the recording lets go of the pointer to io_, which dies with the fixture.
  ~Probe() override {
    ResetExportedOverlay();
    SetRecordingFileIo(nullptr);
  }

  ScopedTempDir dir_;
  // io_ holds this object's address, so the tests clear it by assigning to it and don't replace
  // it.
  MemoryRecord memory_;
  ProbeFileIo io_;
};

// The depth in the line follows from the geometry and not from the flags: flags 4 stands beside 32
// bits at pitch 2560 and beside 16 bits at pitch 1280, both for 640 x 480.
const char kCopyLine480[] = "buffer pitch 2560, height 480, 32 bits (640x480); movie at 0,60; flags 0x00000004\n";

struct RecordCase {
  const char* name;
  std::vector<Play> plays;
  std::string lines;
};

TEST_F(Probe, RecordsEachWayOfPlaying) {
  const char kCues[] =
      "A note the reader passes over\n"
      "{1}{3}First\n"
      "\n"
      "{4}{6}Second, on frame 4\n"
      "{8}{9}Third, on frame 8\n";
  // Skips are counted from one copy to the next, whatever was copied earlier or later. In c.bik 2
  // to 6 skips 3-5 and 5 to 9 skips 6-8, six frames, though 4 and 6 were copied at other times; as
  // the starts 4 and 8 were copied, no cue is missed. In b.bik frame 5 lies inside {4}{6}, yet
  // without frame 4 the cue counts as missed. In h.bik ten gaps of two frames make 20, and the
  // lists stop after eight entries with "and 2 more".
  const RecordCase cases[] = {
      {"EveryFrameCopied",
       {{"a.bik", kCues, true, Range(1, 9), 1, kPitch, kRows, 0, 0, 0, 60}},
       std::string("open a.bik: subtitles a.bis (3 cues)\n") + "copy a.bik: " + kCopyLine480 +
           "close a.bik: 9 copies, first frame 1, last frame 9; 0 frames skipped in 0 gaps; 0 backwards; "
           "0 repeated; 1 destination\n"},
      {"SkippedCopiesMissTheCuesOnThem",
       {{"b.bik", kCues, true, {1, 2, 3, 5, 6, 7, 9}, 1, kPitch, kRows, 0, 0, 0, 60}},
       std::string("open b.bik: subtitles b.bis (3 cues)\n") + "copy b.bik: " + kCopyLine480 +
           "close b.bik: 7 copies, first frame 1, last frame 9; 2 frames skipped in 2 gaps: 4, 8; 0 backwards; "
           "0 repeated; 1 destination\n"
           "missed b.bik: cue 2 (line 4) starts on frame 4, which was never copied: it was not shown\n"
           "missed b.bik: cue 3 (line 5) starts on frame 8, which was never copied: it was not shown\n"},
      {"BackwardsAndRepeatedFrames",
       {{"c.bik", kCues, true, {1, 2, 2, 2, 6, 7, 4, 5, 9, 8}, 1, kPitch, kRows, 0, 0, 0, 60}},
       std::string("open c.bik: subtitles c.bis (3 cues)\n") + "copy c.bik: " + kCopyLine480 +
           "close c.bik: 10 copies, first frame 1, last frame 8; 6 frames skipped in 2 gaps: 3-5, 6-8; "
           "2 backwards: 7 to 4, 9 to 8; 2 repeated; 1 destination\n"},
      {"TwoDestinationsInTurn",
       {{"d.bik", kCues, true, Range(1, 9), 2, kPitch, kRows, 0, 0, 0, 60}},
       std::string("open d.bik: subtitles d.bis (3 cues)\n") + "copy d.bik: " + kCopyLine480 +
           "close d.bik: 9 copies, first frame 1, last frame 9; 0 frames skipped in 0 gaps; 0 backwards; "
           "0 repeated; 2 destinations\n"},
      {"SixteenBitsThenAnotherPitchWithinTheMovie",
       {{"e.bik", nullptr, true, {1, 2, 3}, 1, 1280, kRows, 2, 2816, 0, 0}},
       "open e.bik: subtitles e.bis (no subtitle file)\n"
       "copy e.bik: buffer pitch 1280, height 480, 16 bits (640x480); movie at 0,0; flags 0x00000004\n"
       "copy e.bik: buffer pitch 2816, height 480, 32 bits (704x480); movie at 0,0; flags 0x00000004\n"
       "close e.bik: 3 copies, first frame 1, last frame 3; 0 frames skipped in 0 gaps; 0 backwards; "
       "0 repeated; 2 destinations\n"},
      {"GeometryChangesBetweenMovies",
       {{"f.bik", nullptr, true, {1}, 1, 2048, 768, 0, 0, 0, 0},
        {"g.bik", "{1}{2}One\n", true, {1}, 1, 6400, 1200, 0, 0, 640, 400}},
       "open f.bik: subtitles f.bis (no subtitle file)\n"
       "copy f.bik: buffer pitch 2048, height 768, 16 bits (1024x768); movie at 0,0; flags 0x00000004\n"
       "close f.bik: 1 copy, first frame 1, last frame 1; 0 frames skipped in 0 gaps; 0 backwards; 0 repeated; "
       "1 destination\n"
       "open g.bik: subtitles g.bis (1 cue)\n"
       "copy g.bik: buffer pitch 6400, height 1200, 32 bits (1600x1200); movie at 640,400; flags 0x00000004\n"
       "close g.bik: 1 copy, first frame 1, last frame 1; 0 frames skipped in 0 gaps; 0 backwards; 0 repeated; "
       "1 destination\n"},
      {"ListsAreCutCountsGoOn",
       {{"h.bik",
         nullptr,
         true,
         {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15, 18, 17, 20, 19, 22},
         3,
         kPitch,
         kRows,
         0,
         0,
         0,
         60}},
       std::string("open h.bik: subtitles h.bis (no subtitle file)\n") + "copy h.bik: " + kCopyLine480 +
           "close h.bik: 21 copies, first frame 2, last frame 22; 20 frames skipped in 10 gaps: 2-3, 4-5, "
           "6-7, 8-9, 10-11, 12-13, 14-15, 16-17 and 2 more; 10 backwards: 2 to 1, 4 to 3, 6 to 5, 8 to 7, 10 to 9, 12 "
           "to 11, "
           "14 to 13, 16 to 15 and 2 more; 0 repeated; 3 destinations\n"},
      {"NoMovieNoCopies",
       {{"i.bik", "{1}{2}One\n", false, {}, 1, kPitch, kRows, 0, 0, 0, 0}},
       "open i.bik: subtitles i.bis (1 cue); the video library opened no movie\n"
       "close i.bik: 0 copies\n"
       "missed i.bik: cue 1 (line 1) starts on frame 1, which was never copied: it was not shown\n"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    memory_ = MemoryRecord{};
    PlayAll(dir_, c.plays);
    EXPECT_EQ(memory_.text, c.lines);
    // The tools read every line of it back.
    const zamo::ProbeRecord record = zamo::ReadProbeRecord(memory_.text);
    // front() is not reached on an empty list: the message is evaluated only when the expectation
    // fails, and then there is a warning.
    EXPECT_TRUE(record.warnings.empty()) << record.warnings.front();
    ASSERT_EQ(record.plays.size(), c.plays.size());
    for (size_t i = 0; i < c.plays.size(); ++i) {
      EXPECT_EQ(record.plays[i].movie, c.plays[i].movie);
      EXPECT_TRUE(record.plays[i].closed);
      EXPECT_EQ(record.plays[i].copies, c.plays[i].frames.size());
    }
    EXPECT_EQ(memory_.opens, int(c.plays.size())) << "the file is opened once per movie";
    EXPECT_EQ(memory_.closes, memory_.opens);
  }
}

// A record that can't be written changes nothing of what the software gets:
// every result (checked as it plays) and every destination byte are those of
// a play whose record was written; and nothing is written after a failure.
TEST_F(Probe, UnwritableRecordChangesNoCallAndNoPixel) {
  // k.bik skips frames, goes back from 7 to 6 and leaves out 9, so its third cue is missed; l.bik
  // has another pitch. A failure in the first movie's record thus has both later copies and a
  // second movie to disturb.
  const std::vector<Play> plays = {{"k.bik",
                                    "{1}{4}Where are you going?\n{5}{8}Home\n{9}{9}Skipped\n",
                                    true,
                                    {1, 2, 4, 5, 7, 6, 10},
                                    2,
                                    kPitch,
                                    kRows,
                                    0,
                                    0,
                                    0,
                                    60},
                                   {"l.bik", "{2}{3}Sixteen bits\n", true, {1, 2, 3}, 1, 2048, 768, 0, 0, 0, 0}};
  memory_ = MemoryRecord{};
  const std::vector<std::vector<uint8_t>> written = PlayAll(dir_, plays);
  ASSERT_FALSE(memory_.text.empty());

  struct Failure {
    const char* name;
    bool fail_open;
    int fail_write;
  };
  const Failure failures[] = {
      {"the file can't be opened", true, -1},
      {"the first line can't be written", false, 0},
      {"the copy line can't be written", false, 1},
      {"the close can't be written", false, 2},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    ResetExportedOverlay();
    OverlayProcessAttach();
    memory_ = MemoryRecord{};
    memory_.fail_open = f.fail_open;
    memory_.fail_write = f.fail_write;
    const std::vector<std::vector<uint8_t>> shown = PlayAll(dir_, plays);
    ASSERT_EQ(shown.size(), written.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE("copy " + std::to_string(i));
      // The first seven destinations are k.bik's copies at pitch 2560, the last three l.bik's at
      // 2048.
      EXPECT_EQ(DescribeByteDifference(shown[i], written[i], i < 7 ? kPitch : 2048), "");
    }
    EXPECT_EQ(memory_.writes_after_failure, 0) << "a movie whose record failed records nothing more";
    // A file that was opened is closed even after a failed write. When the opens fail there is
    // nothing to close, and the right side becomes 0.
    EXPECT_EQ(memory_.closes, memory_.opens - (f.fail_open ? memory_.opens : 0));
  }
}

// The C runtime's file: zamo-probe.txt in the current directory, appended to
// by each movie and each run, never emptied.
TEST_F(Probe, AppendsToTheFileInTheCurrentDirectory) {
  SetRecordingFileIo(nullptr);
  dir_.Write("zamo-probe.txt", "a line of an earlier run\n");
  PlayAll(dir_, {{"m.bik", nullptr, true, {1}, 1, kPitch, kRows, 0, 0, 0, 60},
                 {"n.bik", nullptr, true, {1}, 1, 1280, kRows, 0, 0, 0, 60}});
  // Written in text mode: the shipping platform ends each line with CR LF.
  std::string text = ReadFileBytes(dir_.File("zamo-probe.txt"));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "a line of an earlier run");
  EXPECT_EQ(lines[1], "open m.bik: subtitles m.bis (no subtitle file)");
  EXPECT_EQ(lines[4], "open n.bik: subtitles n.bis (no subtitle file)");
  EXPECT_EQ(lines[5], "copy n.bik: buffer pitch 1280, height 480, 16 bits (640x480); movie at 0,60; flags 0x00000004");
}

// A second open without a close ends the first movie's record first.
TEST_F(Probe, OpenWithoutCloseEndsTheMovieBefore) {
  dir_.Write("p.bik", "stand-in movie\n");
  dir_.Write("q.bik", "stand-in movie\n");
  const VideoWord first = ZamoOpen(Word("p.bik"), 0);
  std::vector<uint8_t> buffer(size_t(kPitch) * kRows, kFill);
  // No StandinSetFrame comes before this copy: a movie just opened stands on frame 1, as the close
  // line below shows.
  ZamoCopyToBuffer(first, Word(buffer.data()), kPitch, kRows, 0, 0, kFlags);
  const VideoWord second = ZamoOpen(Word("q.bik"), 0);
  ZamoClose(second);
  // The record of p.bik ended at the second open, so this late close must add no line.
  ZamoClose(first);
  EXPECT_EQ(memory_.text,
            "open p.bik: subtitles p.bis (no subtitle file)\n"
            "copy p.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 0,0; flags 0x00000004\n"
            "close p.bik: 1 copy, first frame 1, last frame 1; 0 frames skipped in 0 gaps; 0 backwards; 0 repeated; "
            "1 destination\n"
            "open q.bik: subtitles q.bis (no subtitle file)\n"
            "close q.bik: 0 copies\n");
}

}  // namespace
