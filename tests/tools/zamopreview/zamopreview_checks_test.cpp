// zamopreview's subtitle input and warnings: small subtitle files and
// geometries against the exact lines and exit status they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/io/file_io.h"
#include "tools/subconv/subconv.h"
#include "tools/zamopreview/subtitle_input.h"
#include "tools/zamopreview/warnings.h"

using namespace zamo;
using namespace zamo::overlay;
using namespace zamo::zamopreview;

namespace {

// Runs the preview's subtitle check on small files written to a temporary directory, and holds its
// warnings, exit status and cues to exact expectations. The movie is described by numbers alone:
// Movie() fills them in, Check() makes the call and gathers what was said, and the tests look at
// the PreviewRun that comes back. Case tables drive the geometry, the capped lists and the input
// formats; the other tests follow one situation each. Frames count from 1, so at this rate frame n
// starts (n - 1) x 1001/24000 s into the movie: frame 10 at 0.375 s.
const FrameRate kFilmRate = {24000, 1001};

// A 640x480 buffer at 32 bits with a 640x360 movie at its top: the band
// (rows 432 to 479) stays free.
const PreviewGeometry kFreeBand = {640, 480, 32, 0, 0};

// Holds one call's whole outcome, so that a test can compare the text, the status and the cues of
// the same run.
struct PreviewRun {
  int status;
  std::string err;
  PreviewCues cues;
};

// An empty `subtitles` asks for the movie's own file, found by the movie's name. `io` is passed on
// by address; the default argument's temporary lives until the caller's full expression ends,
// which is long enough for the call made here.
PreviewRun Check(const PreviewMovie& movie, const PreviewGeometry& geometry, const std::string& subtitles,
                 const FileIo& io = PlatformFileIo()) {
  PreviewRun run;
  // The sink appends, since the check may hand over its lines in several pieces; `err` is then the
  // full text in the order it was said.
  run.status = CheckPreviewSubtitles(movie, geometry, {subtitles, nullptr, &io, CommittedFontPath()}, &run.cues,
                                     [&run](const std::string& lines) { run.err += lines; });
  return run;
}

// No movie is written at this path: the check goes by the numbers given. The name still matters,
// because the movie's own subtitle file is looked for as harbour.bis beside it and the warnings
// begin with this path. A count of 0 frames stands for an unknown length. A test that wants uneven
// frames sets those fields afterwards.
PreviewMovie Movie(const ScopedTempDir& dir, uint32_t width, uint32_t height, uint64_t frames) {
  return {dir.File("harbour.bik"), width, height, kFilmRate, frames, 0, 0};
}

// --- The geometry's warnings ----------------------------------------------

struct GeometryCase {
  const char* what;
  uint32_t movie_width, movie_height;
  PreviewGeometry geometry;
  const char* warning;  // after "<movie>: warning: "; null: none
};

// A buffer given with --buffer, the movie placed with --at.
PreviewGeometry Given(uint32_t width, uint32_t height, uint32_t bits, int32_t x, int32_t y) {
  // The two flags change the advice, not the finding: the same covered band is answered with --at
  // and --buffer suggestions when the geometry was given by hand, and with an explanation of the
  // default buffer when it was not.
  PreviewGeometry geometry = {width, height, bits, x, y};
  geometry.buffer_given = geometry.at_given = true;
  return geometry;
}

// The band is the last tenth of the buffer: 480 x 9/10 = 432, so rows 432 to 479. A 360-row movie
// at y 72 ends on row 431 and leaves it free; at y 120 it ends on row 479. With 313 rows at y 120
// the last row is 432, one too many, hence the advice of y 119. In the suggested 800x600 buffer
// the band starts at row 540, below a movie ending on row 479. The two full-frame cases differ in
// their flags alone.
const GeometryCase kGeometryCases[] = {
    {"a movie above the band leaves it free", 640, 360, Given(640, 480, 32, 0, 72), nullptr},
    {"a movie down to the bottom covers the band's rows", 640, 360, Given(640, 480, 32, 0, 120),
     "the movie's 640x360 rectangle at 0,120 covers rows 432 to 479 of the subtitle band (rows 432 to 479 of the "
     "640x480 buffer), and the video library paints over the subtitles there, hiding every cue; --at 0,72 or "
     "--buffer 800x600 --at 0,120 keeps the band free"},
    {"one row of the band is one too many", 640, 313, Given(640, 480, 32, 0, 120),
     "the movie's 640x313 rectangle at 0,120 covers row 432 of the subtitle band (rows 432 to 479 of the 640x480 "
     "buffer), and the video library paints over the subtitles there, hiding every cue; --at 0,119 or --buffer "
     "800x600 --at 0,120 keeps the band free"},
    {"a movie as tall as the buffer can't be moved, only the buffer grown to a size the overlay draws at whole",
     640,
     480,
     {640, 480, 32, 0, 0, 0, 0, 0, true, false},
     "the movie's 640x480 rectangle at 0,0 covers rows 432 to 479 of the subtitle band (rows 432 to 479 of the "
     "640x480 buffer), and the video library paints over the subtitles there, hiding every cue; --buffer 800x600 "
     "keeps the band free"},
    {"the software's default buffer for a full-frame movie shows no subtitles, and says so",
     640,
     480,
     {640, 480, 32, 0, 0},
     "the movie's 640x480 rectangle at 0,0 covers rows 432 to 479 of the subtitle band (rows 432 to 479 of the "
     "640x480 buffer), and the video library paints over the subtitles there; the software's buffer for this "
     "640x480 movie is 640x480 as far as this tool knows (the default), so the software shows no subtitles for "
     "this movie; if the software's buffer is another, give it with --buffer WxH"},
    {"a movie beside the buffer covers nothing of it", 320, 240, Given(640, 480, 32, 640, 300), nullptr},
    {"the text at 240 rows is too small to read", 320, 120, Given(320, 240, 32, 0, 0),
     "at 240 rows the text is 5 pixels tall: too small to read; the overlay sizes the text by the buffer's "
     "height, so a buffer this low shows it this small; check --buffer (the text is 8 pixels tall from 356 rows "
     "on)"},
    {"a height the overlay's table lacks draws nothing", 640, 360, Given(640, 534, 32, 0, 0),
     "at 534 rows the overlay has no display width (its table knows only the heights 200, 240, 400, 480, 600, "
     "720, 768, 864, 960, 1024 or 1200), so no line holds a character; give --buffer one of those heights"},
    {"at 400 rows the text is readable", 640, 200, Given(640, 400, 16, 0, 0), nullptr},
};

TEST(PreviewWarnings, GeometryCoveringTheBandOrTooLowForTextIsWarnedOf) {
  ScopedTempDir dir;
  // The cue has to be free of warnings itself, within the 240 frames and long enough to read,
  // because the cases without a geometry warning expect no text at all.
  const std::string subtitles = dir.Write("harbour.bis", "{10}{60}The ferry is late.\n");
  for (const GeometryCase& c : kGeometryCases) {
    SCOPED_TRACE(c.what);
    const PreviewMovie movie = Movie(dir, c.movie_width, c.movie_height, 240);
    const PreviewRun run = Check(movie, c.geometry, subtitles);
    if (!c.warning) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, kExitClean);
    } else {
      // The whole text is compared, not searched, so a second warning beside the expected one
      // fails the case too.
      EXPECT_EQ(run.err, movie.path + ": warning: " + c.warning + "\n");
      EXPECT_EQ(run.status, kExitFindings);
    }
  }
}

// --- The cues' warnings ---------------------------------------------------

// Line 1 is no cue line, so that each cue's line differs from its index.
const char kHarbourScene[] =
    "# the harbour at noon\n"
    "{10}{60}Where did the ferry go?\n"
    "{10}{40}It left at noon.\n"
    "{0}{20}Too early for anyone.\n"
    "{30}{50}You missed it.\n"
    "{61}{100}Then we swim.\n"
    "{5000}{5100}Goodbye, harbour.\n";

TEST(PreviewWarnings, CuesNeverShownOrAfterTheMovieNameTheirLines) {
  ScopedTempDir dir;
  const std::string subtitles = dir.Write("scene.bis", kHarbourScene);
  const PreviewRun run = Check(Movie(dir, 640, 360, 240), kFreeBand, subtitles);
  const std::string at = subtitles + ":";
  // The times follow from the frame numbers: frame 30 starts at 29 x 1001/24000 = 1.210 s, and 240
  // frames last 240 x 1001/24000 = 10.010 s. Ending cue 1 on frame 30 would do, as the end frame
  // itself is already free.
  EXPECT_EQ(run.err,
            at +
                "3: warning: cue 2 is never shown: cue 1 (line 2) starts on the same frame 10 (0:00:00.375), and "
                "only the first "
                "cue of a frame is ever found; give this one a later start frame, or join the two texts in one "
                "cue\n" +
                at +
                "4: warning: cue 3 is never shown: it starts on frame 0, and a movie's first frame is 1; start "
                "it on frame 1 or later\n" +
                at +
                "5: warning: cue 4 is never shown: on its start frame 30 (0:00:01.210) cue 1 (line 2) is showing, "
                "until frame 59 (0:00:02.419); start this one on frame 60 or later, or end cue 1 on frame 30 at the "
                "latest\n" +
                at +
                "7: warning: cue 6 starts on frame 5000 (0:03:28.500), after the movie's last frame 240 (the movie "
                "lasts 0:00:10.010), so it is never shown; start it on frame 240 at the latest, or check that the "
                "subtitles are this movie's\n");
  EXPECT_EQ(run.status, kExitFindings);
}

TEST(PreviewWarnings, ACueAfterTheMovieHasThatWarningAloneAndAnUnknownLengthNone) {
  ScopedTempDir dir;
  // Cue 2 would also be hidden by cue 1, which shows until frame 999 (and
  // has its own warning: on for too long).
  const std::string subtitles = dir.Write("late.bis", "{1}{1000}Long night.\n{300}{400}Dawn.\n");
  // Cue 2 has two reasons not to show, its start on frame 300 past frame 250 and cue 1 covering
  // that frame. The later start is the one to be told, and the only one.
  PreviewRun run = Check(Movie(dir, 640, 360, 250), kFreeBand, subtitles);
  std::vector<std::string> about_cue_2;
  for (const std::string& line : Lines(run.err))
    if (line.rfind(subtitles + ":2:", 0) == 0) about_cue_2.push_back(line);
  // Stops the test when the count is wrong, as the next check reads the first element.
  ASSERT_EQ(about_cue_2.size(), 1u) << run.err;
  EXPECT_EQ(about_cue_2[0].rfind(subtitles + ":2: warning: cue 2 starts on frame 300 (0:00:12.471), after the movie's "
                                             "last frame 250",
                                 0),
            0u)
      << run.err;
  // With the length unknown no frame can be past the end, so the other reason comes forward: frame
  // 300 lies within cue 1's frames 1 to 999.
  run = Check(Movie(dir, 640, 360, 0), kFreeBand, subtitles);
  EXPECT_NE(run.err.find("cue 2 is never shown: on its start frame 300 (0:00:12.471) cue 1 (line 1) is showing"),
            std::string::npos)
      << "without a frame count the schedule's reason stands: " << run.err;
}

// The lines of each kind's first three warnings, then the count of the rest.
struct CapCase {
  // The numbers of cues made, which the file interleaves when both are set. The leading "First"
  // cue of the same-start kind is not counted in them.
  int after_end, same_start;       // cues of each kind
  std::vector<std::string> lines;  // each line's text after "<file>:", the warning's own cut short
};

TEST(PreviewWarnings, EachKindIsListedThreeTimesThenCounted) {
  ScopedTempDir dir;
  const CapCase cases[] = {
      {3, 0, {"1: warning: cue 1 starts", "2: warning: cue 2 starts", "3: warning: cue 3 starts"}},
      {200000,
       0,
       {"1: warning: cue 1 starts", "2: warning: cue 2 starts", "3: warning: cue 3 starts",
        " ... and 199997 more like it"}},
      // The kinds interleaved: each counted on its own, its count after its third.
      {5,
       5,
       {"2: warning: cue 2 is never shown", "3: warning: cue 3 starts", "4: warning: cue 4 is never shown",
        "5: warning: cue 5 starts", "6: warning: cue 6 is never shown", " ... and 2 more like it",
        "7: warning: cue 7 starts", " ... and 2 more like it"}},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.after_end) + " after the end, " + std::to_string(c.same_start) + " on one start");
    std::string cues;
    for (int i = 0; i < std::max(c.after_end, c.same_start); ++i) {
      // Cues starting on frame 2 after the first: the schedule never finds them.
      if (i < c.same_start) cues += "{2}{3}Twin\n";
      // Each late cue has a start of its own, from frame 1000 on, past the movie's 500 frames;
      // none of them is a twin of another, so it falls under one kind alone.
      if (i < c.after_end) cues += "{" + std::to_string(1000 + i) + "}{" + std::to_string(1001 + i) + "}Late\n";
    }
    // The first cue of frame 2 is shown, on line 1; its twins after it are not.
    if (c.same_start) cues = "{2}{40}First\n" + cues;
    // The same name is written again for each case, replacing the cues of the case before.
    const std::string subtitles = dir.Write("many.bis", cues);
    const PreviewRun run = Check(Movie(dir, 640, 360, 500), kFreeBand, subtitles);
    const std::vector<std::string> lines = Lines(run.err);
    // The sizes must agree before the loop indexes the expected lines by the same number. The
    // message is cut to 2000 characters, as a failing cap could print a line for each of 200000
    // cues.
    ASSERT_EQ(lines.size(), c.lines.size()) << run.err.substr(0, 2000);
    for (size_t i = 0; i < lines.size(); ++i) {
      // Compares beginnings only: the full wording of these warnings is held elsewhere, and here
      // their order and number matter.
      EXPECT_EQ(lines[i].rfind(subtitles + ":" + c.lines[i], 0), 0u) << lines[i];
    }
    EXPECT_EQ(run.status, kExitFindings);
  }
}

// The file holds 250 frames, 120 decode: the cues after frame 120 are
// never shown, those after 250 were said before the run.
TEST(PreviewWarnings, DecodedFramesEndingBeforeTheCountWarnOfTheCuesPastThem) {
  ScopedTempDir dir;
  const std::string subtitles = dir.Write(
      "short.bis", "{10}{50}Long night.\n{100}{110}Before the end.\n{130}{140}Past it.\n{300}{310}Past all.\n");
  const PreviewMovie movie = Movie(dir, 640, 360, 250);
  // Checked against the file's count of 250, this first pass speaks of cue 4 (frame 300). Its text
  // stays in `run.err`; the second pass below collects into a string of its own, so a repeat of
  // cue 4 would show there.
  PreviewRun run = Check(movie, kFreeBand, subtitles);
  std::string err;
  const auto sink = [&err](const std::string& lines) { err += lines; };
  // Takes the cues already loaded and the smaller count: cue 2 starts on frame 100 and stays
  // unmentioned, cue 3 on frame 130 is past frame 120, and cue 4 was dealt with before.
  EXPECT_EQ(kExitFindings, WarnOfFramesDecoded(movie, 120, run.cues, sink));
  EXPECT_EQ(movie.path +
                ": warning: 120 of the 250 frames the file holds decode; the cues are checked against frame 120 "
                "(0:00:04.963) as the last\n" +
                subtitles +
                ":3: warning: cue 3 starts on frame 130 (0:00:05.380), after the movie's last frame 120 (the movie "
                "lasts 0:00:05.005), so it is never shown; start it on frame 120 at the latest, or check that the "
                "subtitles are this movie's\n",
            err);
  err.clear();
  // When as many frames decode as the file holds, there is nothing to add and the status is clean.
  EXPECT_EQ(kExitClean, WarnOfFramesDecoded(movie, 250, run.cues, sink));
  EXPECT_EQ("", err);
}

// Uneven frames matter where times become frames: in a converted file.
TEST(PreviewWarnings, UnevenFramesAreWarnedOfForAConvertedFileOnly) {
  ScopedTempDir dir;
  PreviewMovie movie = Movie(dir, 640, 360, 240);
  // Frame 200 is put 2 s from its place: 2.000 x 24000/1001 = 47.95, given as up to 48 frames in
  // the warning.
  movie.uneven_ms = 2000;
  movie.uneven_frame = 200;
  const std::string srt = dir.Write("scene.srt", "1\n00:00:01,000 --> 00:00:02,000\nLook, a gull.\n");
  const std::string bis = dir.Write("scene.bis", "{24}{48}Look, a gull.\n");
  PreviewRun run = Check(movie, kFreeBand, srt);
  // Searched for rather than compared whole, because a conversion also writes its own report lines
  // into the same text.
  EXPECT_NE(run.err.find(movie.path +
                         ": warning: the movie's frames are not evenly spaced (frame 200 comes 2.000 s "
                         "from its place at 24000/1001 fps), so the times in " +
                         srt + " become frames only approximately: up to 48 frames (2.000 s) off\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(kExitFindings, run.status);
  // This file names frames already, so no time has to be turned into one and the uneven spacing
  // has no bearing on it.
  run = Check(movie, kFreeBand, bis);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(kExitClean, run.status);
}

TEST(PreviewWarnings, AConvertedFileIsNamedByItsOwnLines) {
  ScopedTempDir dir;
  const std::string subtitles = dir.Write("scene.srt",
                                          "1\n00:00:01,000 --> 00:00:02,000\nLook, a gull.\n\n"
                                          "2\n00:00:30,000 --> 00:00:31,000\nIt flew off.\n");
  const PreviewRun run = Check(Movie(dir, 640, 360, 240), kFreeBand, subtitles);
  EXPECT_NE(run.err.find(subtitles + ":6: warning: cue 2 starts on frame 720 (0:00:29.988), after the movie's last "
                                     "frame 240"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.status, kExitFindings);
}

// --- The subtitle input ---------------------------------------------------

struct InputCase {
  const char* what;
  const char* name;  // written in the temporary directory; null: none
  std::string bytes;
  const char* subtitles;  // SUBTITLES, in the directory; empty: the movie's own
  // Compared only for cases that end with a table; a refused or absent file leaves the loop before
  // this is looked at.
  bool converted;
  std::vector<int32_t> frames;  // start and end of each cue
  // The source line of each cue in order, half as many entries as `frames`. A joined cue has one
  // entry, the line of the first cue in it.
  std::vector<uint32_t> lines;
  std::string err;  // "@" stands for the directory
  int status;
  bool absent = false;  // no file of the movie's own: no table, the preview made without cues
};

// Puts the directory's path in for each "@", as it isn't known when the table is written. An "@"
// meant literally can't be used in an expected text.
std::string InDirectory(const std::string& text, const ScopedTempDir& dir) {
  std::string out;
  for (char c : text) out += c == '@' ? dir.path() : std::string(1, c);
  return out;
}

// Converted times become the nearest frame start, counted from 1: 1 s x 24000/1001 = 23.98 gives
// 24, so frame 25; 2.5 s gives 59.94, so frame 61. In the joined case the cue runs from the shared
// start to the later end, 3 s or frame 73. The frame-based files keep their numbers as written.
const InputCase kInputCases[] = {
    {"the movie's own file, by the overlay's rule",
     "harbour.bis",
     "{24}{48}Ahoy.\nno cue\n{50}{70}Hello.\n",
     "",
     false,
     {24, 48, 50, 70},
     {1, 3},
     "",
     kExitClean},
    {"the movie's own file found letter case aside, as Windows finds it, and named as its directory names it",
     "HARBOUR.BIS",
     "{24}{48}Ahoy.\n",
     "",
     false,
     {24, 48},
     {1},
     "",
     kExitClean},
    {"frame-based content of another name is read as the overlay reads it, its frame-rate line a cue",
     "scene.sub",
     "{1}{1}25\r\n{24}{48}Ahoy.\r\n",
     "scene.sub",
     false,
     {1, 1, 24, 48},
     {1, 2},
     "@/scene.sub:1: warning: cue 1 is the frame-rate line of another player's format: the overlay draws \"25\" as a "
     "subtitle on frame 1; delete the line, or, if the file was timed at that rate and not the movie's, convert it to "
     "the movie's with: subconv --fps-of @/harbour.bik --codepage iso-8859-1 @/scene.sub @/harbour.bis\n",
     kExitFindings},
    {"SubRip is converted at the movie's rate, each cue named by its timing line, as subconv names it",
     "scene.srt",
     "1\n00:00:01,000 --> 00:00:02,500\nWhere is\nthe ferry?\n\n"
     "2\n00:00:04,000 --> 00:00:05,000\nGone.\n",
     "scene.srt",
     true,
     {25, 61, 97, 121},
     {2, 7},
     "@/scene.srt: format: SubRip\n@/scene.srt: times become frames at 24000/1001 fps\n"
     "@/scene.srt: 1 cue had line breaks, which became spaces: the overlay wraps each cue to the screen itself\n",
     kExitClean},
    {"cues subconv joins are named by the first one's line",
     "joined.srt",
     "1\n00:00:01,000 --> 00:00:02,000\nOne.\n\n2\n00:00:01,000 --> 00:00:03,000\nTwo.\n\n"
     "3\n00:00:05,000 --> 00:00:06,000\nThree.\n",
     "joined.srt",
     true,
     {25, 73, 121, 145},
     {2, 10},
     "@/joined.srt: format: SubRip\n@/joined.srt: times become frames at 24000/1001 fps\n"
     "@/joined.srt: line 6: starts on frame 25 like the cue of line 2; joined to it\n"
     "@/joined.srt: cues joined to one of the same start frame: 1\n",
     kExitClean},
    {"a lossy conversion goes on and ends with 1",
     "stray.srt",
     "1\n00:00:01,000 --> 00:00:02,000\nHi.\n\nstray words\n",
     "stray.srt",
     true,
     {25, 49},
     {2},
     "@/stray.srt: format: SubRip\n@/stray.srt: times become frames at 24000/1001 fps\n"
     "@/stray.srt: line 5: not part of a cue; passed over\n@/stray.srt: lines passed over: 1\n",
     kExitFindings},
    {"a file of no subtitle format is no preview",
     "notes.txt",
     "Buy rope.\nMend the sail.\n",
     "notes.txt",
     true,
     {},
     {},
     "@/notes.txt: not a subtitle format subconv reads (WebVTT, SSA, ASS, SubViewer 2, SubRip, MPL2, TMPlayer, "
     "frame-based)\nzamopreview: @/notes.txt: not converted to the overlay's form (subconv's report above says "
     "why)\n",
     kExitFailed},
    {"a named file that isn't there",
     nullptr,
     "",
     "gone.srt",
     false,
     {},
     {},
     "zamopreview: @/gone.srt: not found\n",
     kExitFailed},
    {"the movie's own file that isn't there is a warning, as the software plays it without subtitles",
     nullptr,
     "",
     "",
     false,
     {},
     {},
     "@/harbour.bik: warning: no subtitle file @/harbour.bis beside it: the movie plays without subtitles; name one as "
     "SUBTITLES\n",
     kExitFindings,
     true},
};

TEST(PreviewSubtitleInput, FilesAreReadOrConvertedWithTheirLinesOrRefusedInOneLine) {
  for (const InputCase& c : kInputCases) {
    SCOPED_TRACE(c.what);
    // A directory for each case, so that one case's harbour.bis can't be found as the movie's own
    // file by a later case that expects none.
    ScopedTempDir dir;
    if (c.name) dir.Write(c.name, c.bytes);
    const std::string subtitles = *c.subtitles ? dir.File(c.subtitles) : std::string();
    // 2400 frames hold every cue of the table, the last ending on frame 145, so no warning about
    // the movie's end mixes into the expected text.
    const PreviewRun run = Check(Movie(dir, 640, 360, 2400), kFreeBand, subtitles);
    EXPECT_EQ(run.err, InDirectory(c.err, dir));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.cues.absent, c.absent);
    // Without a table there is nothing further to compare. A refusal carries its reason in
    // `failure`; an absent file of the movie's own leaves that empty, as the preview still goes
    // ahead.
    if (c.status == kExitFailed || c.absent) {
      EXPECT_FALSE(run.cues.table);
      EXPECT_EQ(run.cues.failure.empty(), c.status != kExitFailed) << run.cues.failure;
      continue;
    }
    ASSERT_TRUE(run.cues.table);
    // For the movie's own file the path must carry the name as written in the directory, so
    // HARBOUR.BIS keeps its capitals though harbour.bis was looked for.
    EXPECT_EQ(run.cues.path, dir.File(*c.subtitles ? c.subtitles : c.name));
    EXPECT_EQ(run.cues.converted, c.converted);
    std::vector<int32_t> frames;
    // The table's entries count from 1, up to and including `count`.
    for (uint32_t i = 1; i <= run.cues.table->count; ++i) {
      frames.push_back(run.cues.table->entries[i].start_frame);
      frames.push_back(run.cues.table->entries[i].end_frame);
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(run.cues.cue_lines, c.lines);
  }
}

// Converts the same SubRip file twice, by subconv to a file and by the preview in memory, and
// holds the second to the first. The source has CRLF line ends, italic tags and times that fall
// between frames, where two conversions could part ways.
TEST(PreviewSubtitleInput, SubRipConvertsToTheFramesOfSubconvAtTheSameRate) {
  ScopedTempDir dir;
  const std::string source = dir.Write("crossing.srt",
                                       "1\r\n00:00:00,500 --> 00:00:01,999\r\nCast off!\r\n\r\n"
                                       "2\r\n00:00:02,002 --> 00:00:04,170\r\n<i>The sea is calm</i>\r\n\r\n"
                                       "3\r\n00:01:00,040 --> 00:01:02,586\r\nLand ahead.\r\n");
  const std::string converted = dir.File("crossing.bis");
  // The arguments start with the first option: no program name stands before them, so the count
  // passed is 4.
  const char* argv[] = {"--fps", "24000/1001", source.c_str(), converted.c_str()};
  std::string out, err;
  ASSERT_EQ(subconv::RunSubconv(4, argv, out, err), subconv::kConverted) << err;

  const PreviewRun run = Check(Movie(dir, 640, 360, 2400), kFreeBand, source);
  EXPECT_EQ(run.status, kExitClean) << run.err;
  // The converted bytes must be identical; the comparison of tables after it shows that they also
  // load as the same cues.
  EXPECT_EQ(run.cues.bytes, ReadFileBytes(converted));
  CueTable* expected = LoadCueFile(converted.c_str());
  // Both tables must be there, and their counts agree, before the loop reads entries from each by
  // one number.
  ASSERT_TRUE(expected && run.cues.table);
  ASSERT_EQ(run.cues.table->count, expected->count);
  for (uint32_t i = 1; i <= expected->count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.cues.table->entries[i].start_frame, expected->entries[i].start_frame);
    EXPECT_EQ(run.cues.table->entries[i].end_frame, expected->entries[i].end_frame);
  }
  // This table was loaded by the test itself, so the test frees it.
  FreeCueTable(expected);
  // 60.040 s x 24000/1001 is 1439.5 frame starts: the later frame, 1441.
  EXPECT_EQ(run.cues.table->entries[3].start_frame, 1441);
}

// Reads that fail as a disk's would, through the tools' file seam.
bool FailingRead(void*, FILE*, char*, size_t, size_t& got) {
  // Reports no bytes along with the failure, so the caller has no partial content to work with.
  got = 0;
  return false;
}

TEST(PreviewSubtitleInput, AFileThatCantBeReadIsNamedInOneLine) {
  ScopedTempDir dir;
  const std::string subtitles = dir.Write("scene.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi.\n");
  // A copy of the platform's functions with the read alone replaced: the file is there and opens
  // as usual, and the failure comes when its bytes are asked for.
  FileIo failing = PlatformFileIo();
  failing.read = FailingRead;
  const PreviewRun run = Check(Movie(dir, 640, 360, 240), kFreeBand, subtitles, failing);
  EXPECT_EQ(run.status, kExitFailed);
  // Only the beginning is held: the file and what went wrong. The cause that may follow is left
  // open, as the failing read sets none.
  EXPECT_EQ(run.err.rfind("zamopreview: " + subtitles + " cannot be read", 0), 0u) << run.err;
  // One line and no more: a file whose bytes never arrived must not also be reported as being of
  // an unknown format.
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}

// Takes the cues one step further, from the check's result into an overlay state, which is opened
// before they are loaded. The text and start must arrive as converted: 1 s is frame 25, in entry
// 1.
TEST(PreviewSubtitleInput, TheCuesGoIntoAStateAsTheOverlayLoadsThem) {
  ScopedTempDir dir;
  const std::string subtitles = dir.Write("scene.srt", "1\n00:00:01,000 --> 00:00:02,000\nAll aboard.\n");
  const PreviewRun run = Check(Movie(dir, 640, 360, 240), kFreeBand, subtitles);
  OverlayState* s = OverlayCreate();
  ASSERT_TRUE(s);
  OverlayOpen(*s, nullptr);
  const CueTable* table = OverlayLoadPreviewCues(*s, run.cues);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->count, 1u);
  EXPECT_EQ(table->entries[1].start_frame, 25);
  EXPECT_STREQ(table->entries[1].text, "All aboard.");
  OverlayDestroy(s);
}

}  // namespace
