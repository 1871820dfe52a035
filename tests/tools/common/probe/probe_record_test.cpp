// The probe's record as the tools read it: every field of a record with each
// kind of line, and a warning naming the line for each kind of damage.
#include "tools/common/probe/probe_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zamo {
namespace {

const char kRecord[] =
    "open movies\\intro.bik: subtitles movies\\intro.bis (12 cues)\r\n"
    "copy movies\\intro.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 0,60; flags 0x000000A4\r\n"
    "copy movies\\intro.bik: buffer pitch 1280, height 480, 16 bits (640x480); movie at 160,140; flags 0x00000002\r\n"
    "close movies\\intro.bik: 1180 copies, first frame 1, last frame 1200; 20 frames skipped in 3 gaps: 101-104, "
    "200, 300-314; 1 backwards: 300 to 120; 2 repeated; 2 destinations\r\n"
    "missed movies\\intro.bis: cue 1 (line 1) starts on frame 1, which was never copied: it was not shown\r\n"
    "missed movies\\intro.bik: cue 5 (line 7) starts on frame 230, which was never copied: it was not shown\r\n"
    "\r\n"
    "open end.bik: subtitles end.bis (no subtitle file); the video library opened no movie\n"
    "close end.bik: 0 copies\n"
    "open intro.bik: subtitles intro.bis (1 cue)\n"
    "copy intro.bik: buffer pitch 6400, height 1200, 32 bits (1600x1200); movie at 640,400; flags 0x00000004\n";

TEST(ProbeRecord, ReadsEveryFieldOfEachKindOfLine) {
  const ProbeRecord record = ReadProbeRecord(kRecord);
  ASSERT_EQ(record.plays.size(), 3u);
  ASSERT_EQ(record.warnings.size(), 1u);
  EXPECT_EQ(record.warnings[0],
            "line 5: missed line of movies\\intro.bis, but the movie opened last is movies\\intro.bik: left out");

  const ProbePlay& intro = record.plays[0];
  EXPECT_EQ(intro.movie, "movies\\intro.bik");
  EXPECT_EQ(intro.open_line, 1u);
  EXPECT_EQ(intro.subtitles, "movies\\intro.bis");
  EXPECT_TRUE(intro.subtitle_file);
  EXPECT_EQ(intro.cues, 12u);
  // False only for the play whose open line ends by saying that the video library opened no movie,
  // as that of end.bik does.
  EXPECT_TRUE(intro.opened);
  ASSERT_EQ(intro.geometries.size(), 2u);
  const ProbeGeometry& g = intro.geometries[0];
  // Counted from the start of the whole text, not from the play's open line.
  EXPECT_EQ(g.line, 2u);
  EXPECT_EQ(g.pitch, 2560u);
  EXPECT_EQ(g.height, 480u);
  EXPECT_EQ(g.bits, 32u);
  EXPECT_EQ(g.width, 640u);
  EXPECT_EQ(g.x, 0u);
  EXPECT_EQ(g.y, 60u);
  EXPECT_EQ(g.flags, 0xA4u);
  EXPECT_EQ(intro.geometries[1].bits, 16u);
  EXPECT_EQ(intro.geometries[1].x, 160u);
  EXPECT_TRUE(intro.closed);
  // Tells a close line that gives first and last frames from a bare "0 copies", which leaves
  // end.bik closed but not framed.
  EXPECT_TRUE(intro.framed);
  EXPECT_EQ(intro.copies, 1180u);
  EXPECT_EQ(intro.first_frame, 1u);
  EXPECT_EQ(intro.last_frame, 1200u);
  EXPECT_EQ(intro.skipped_frames, 20u);
  EXPECT_EQ(intro.gaps, 3u);
  EXPECT_EQ(intro.backwards, 1u);
  EXPECT_EQ(intro.repeated, 2u);
  EXPECT_EQ(intro.destinations, 2u);
  EXPECT_FALSE(intro.more_destinations);
  ASSERT_EQ(intro.missed.size(), 1u);
  EXPECT_EQ(intro.missed[0].line, 6u);
  EXPECT_EQ(intro.missed[0].cue, 5u);
  EXPECT_EQ(intro.missed[0].cue_line, 7u);
  EXPECT_EQ(intro.missed[0].start_frame, 230);

  const ProbePlay& end = record.plays[1];
  EXPECT_FALSE(end.opened);
  EXPECT_FALSE(end.subtitle_file);
  EXPECT_TRUE(end.closed);
  EXPECT_FALSE(end.framed);
  EXPECT_EQ(end.copies, 0u);
  EXPECT_TRUE(end.geometries.empty());

  EXPECT_FALSE(record.plays[2].closed) << "a play the software never closed";
  // Here at() makes an empty list throw and fail the test, where an index would read past its end.
  EXPECT_EQ(record.plays[2].geometries.at(0).width, 1600u);

  // By file name, letter case aside; the last play of it.
  EXPECT_EQ(FindProbePlay(record, "INTRO.BIK"), &record.plays[2]);
  // The directories of the name asked for don't count: the record has only end.bik. The result
  // points into record.plays, so it lasts no longer than the record.
  EXPECT_EQ(FindProbePlay(record, "/home/someone/game/movies/end.bik"), &record.plays[1]);
  EXPECT_EQ(FindProbePlay(record, "outro.bik"), nullptr);
}

// Each row is read as a record of its own, so its line numbers start again at 1.
TEST(ProbeRecord, DamageIsAWarningNamingTheLine) {
  struct Case {
    // A leading %s is where kOpen goes; rows without it have no open movie.
    const char* lines;
    const char* warning;  // of the last line
  };
  const char kOpen[] = "open a.bik: subtitles a.bis (2 cues)\n";
  // The warnings quote at most 60 characters of a line, then "...", and show control bytes as "?"
  // while keeping \xff. Numbers out of range make a line not understood: 99999999999 is above the
  // 32-bit maximum of 4294967295, and -2147483649 is one below the 32-bit minimum.
  const Case cases[] = {
      {"hello there\n", "line 1: not a line of the probe's record: \"hello there\""},
      {"opened a.bik: x\n", "line 1: not a line of the probe's record: \"opened a.bik: x\""},
      {"open a.bik subtitles\n", "line 1: not a line of the probe's record: \"open a.bik subtitles\""},
      {"open a.bik: subtitles a.bis (two cues)\n",
       "line 1: open line not understood: \"open a.bik: subtitles a.bis (two cues)\""},
      {"open a.bik: subtitles a.bis\n", "line 1: open line not understood: \"open a.bik: subtitles a.bis\""},
      {"copy a.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 0,60; flags 0x4\n",
       "line 1: copy line of a.bik before any open line: left out"},
      {"%scopy a.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 0,60\n",
       "line 2: copy line not understood: \"copy a.bik: buffer pitch 2560, height 480, 32 bits (640x480)...\""},
      {"%scopy a.bik: buffer pitch 99999999999, height 480, 32 bits (640x480); movie at 0,60; flags 0x4\n",
       "line 2: copy line not understood: \"copy a.bik: buffer pitch 99999999999, height 480, 32 bits (6...\""},
      {"%scopy b.bik: buffer pitch 2560, height 480, 32 bits (640x480); movie at 0,60; flags 0x4\n",
       "line 2: copy line of b.bik, but the movie opened last is a.bik: left out"},
      {"%sclose a.bik: 3 copies, first frame 1\n",
       "line 2: close line not understood: \"close a.bik: 3 copies, first frame 1\""},
      {"%sclose a.bik: 3 copies, first frame 1, last frame 3; 0 frames skipped in 1 gaps: 2-; 0 backwards; 0 "
       "repeated; 1 destination\n",
       "line 2: close line not understood: \"close a.bik: 3 copies, first frame 1, last frame 3; 0 frames...\""},
      {"%sclose a.bik: 0 copies\nclose a.bik: 0 copies\n", "line 3: a second close line of a.bik: this one counts"},
      {"%smissed a.bik: cue 1 (line 1) starts on frame -2147483649, which was never copied: it was not shown\n",
       "line 2: missed line not understood: \"missed a.bik: cue 1 (line 1) starts on frame -2147483649, wh...\""},
      {"%sclose a.bik: \x01\x02\xff\n", "line 2: close line not understood: \"close a.bik: ??\xff\""},
  };
  for (const Case& c : cases) {
    std::string text = c.lines;
    const size_t at = text.find("%s");
    // A plain replacement of the two characters, not printf formatting.
    if (at != std::string::npos) text.replace(at, 2, kOpen);
    SCOPED_TRACE(text);
    const ProbeRecord record = ReadProbeRecord(text);
    // Must stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(record.warnings.empty());
    EXPECT_EQ(record.warnings.back(), c.warning);
  }
}

}  // namespace
}  // namespace zamo
