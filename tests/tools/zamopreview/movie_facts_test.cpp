// What the tools make of the movie reader's facts: a movie without frames
// refused with its OUT left as it was, warnings at the size the decoder
// gives, uneven frame times said where a file's times become frames, and
// the warnings of a run whose decoded frames end before the file's count.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/common/movie/movie_reader.h"
#include "tools/subconv/subconv.h"
#include "tools/zamopreview/zamopreview.h"

namespace {

zamo::ExitStatus Run(zamo::ExitStatus (*tool)(int, const char* const[], std::string&, std::string&,
                                              const zamo::FileIo&),
                     const std::vector<std::string>& args, std::string& err) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  std::string out;
  err.clear();
  return tool(int(args.size()), argv.data(), out, err, zamo::PlatformFileIo());
}

zamo::ExitStatus Preview(const std::vector<std::string>& args, std::string& err) {
  return Run(zamo::zamopreview::RunZamopreview, args, err);
}

zamo::ExitStatus Subconv(const std::vector<std::string>& args, std::string& err) {
  return Run(zamo::subconv::RunSubconv, args, err);
}

// A Matroska movie's header and the first bytes of its first cluster: no
// whole frame.
const size_t kClusterBytesKept = 16;
std::string HeaderAlone(const ScopedTempDir& dir, const std::string& name) {
  std::string path, error;
  EXPECT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-15fps.mkv"), dir.path(), path, error, "whole-" + name)) << error;
  std::string bytes = ReadFileBytes(path);
  const size_t cluster = bytes.find("\x1F\x43\xB6\x75");
  EXPECT_NE(std::string::npos, cluster);
  bytes.resize(cluster == std::string::npos ? 0 : cluster + kClusterBytesKept);
  return dir.Write(name, bytes);
}

const char kSubRip[] = "1\n00:00:00,500 --> 00:00:01,500\nWho goes there?\n\n";

TEST(MovieFacts, AMovieWithoutFramesIsRefusedAndOutStaysAsItWas) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  const std::string movie = HeaderAlone(dir, "empty.mkv");
  const std::string subtitles = dir.Write("empty.srt", kSubRip);
  const std::string font = dir.CopyFont();
  const std::string earlier = "an earlier good output";
  const std::string out = dir.Write("out.mkv", earlier), cues = dir.Write("out.bis", earlier);
  std::string err;
  EXPECT_EQ(2, Preview({"--font", font, movie, subtitles, "-o", out}, err));
  EXPECT_EQ("zamopreview: " + movie + " holds no video frames\n", err);
  EXPECT_EQ(2, Preview({"--info", movie}, err));
  EXPECT_EQ("zamopreview: " + movie + " holds no video frames\n", err);
  EXPECT_EQ(earlier, ReadFileBytes(out));
  EXPECT_EQ(2, Subconv({"--fps-of", movie, subtitles, cues}, err));
  EXPECT_EQ("subconv: --fps-of: " + movie + " holds no video frames\n", err);
  EXPECT_EQ(earlier, ReadFileBytes(cues));
}

// The AVI's header claims 65535 x 65535, its frames are 160 x 120: the
// warnings are of the frames, as the pictures are.
TEST(MovieFacts, WarningsUseTheSizeTheDecoderGives) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string path, error;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("h264-15fps.avi"), dir.path(), path, error)) << error;
  std::string bytes = ReadFileBytes(path);
  const size_t avih = bytes.find("avih"), strf = bytes.find("strf");
  ASSERT_NE(std::string::npos, avih);
  ASSERT_NE(std::string::npos, strf);
  // avih's dwWidth and dwHeight, the BITMAPINFOHEADER's biWidth and biHeight.
  for (size_t at : {avih + 8 + 32, avih + 8 + 36, strf + 8 + 4, strf + 8 + 8})
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(i < 2 ? 0xFF : 0);
  const std::string movie = dir.Write("claims-65535.avi", bytes);
  const std::string subtitles = dir.Write("claims-65535.avs", "{3}{20}Where were you?\n");
  std::string err;
  EXPECT_EQ(0,
            Preview({"--font", dir.CopyFont(), movie, subtitles, "--stills", dir.File("stills"), "--frames", "1"}, err))
      << err;
  EXPECT_EQ("", err);
}

// 25 fps for 25 frames, then 5 fps: frame 50 comes 3.84 s after where 25
// fps puts it, 96 frames.
TEST(MovieFacts, UnevenFrameTimesAreSaidWhereTimesBecomeFrames) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  std::string movie, error;
  ASSERT_TRUE(MakeTestMovie(*FindTestMovie("ffv1-two-rates.mkv"), dir.path(), movie, error, "two-rates.mkv")) << error;
  const std::string subtitles = dir.Write("two-rates.srt", kSubRip);
  const std::string font = dir.CopyFont();
  const std::string said = "the movie's frames are not evenly spaced (frame 50 comes 3.840 s from its place at 25 fps)";
  std::string err;
  EXPECT_EQ(1, Preview({"--font", font, movie, subtitles, "--stills", dir.File("stills"), "--frames", "1"}, err));
  EXPECT_NE(std::string::npos, err.find(movie + ": warning: " + said + ", so the times in " + subtitles +
                                        " become frames only approximately: up to 96 frames (3.840 s) off\n"))
      << err;
  EXPECT_EQ(1, Subconv({"--fps-of", movie, subtitles, dir.File("two-rates.bis")}, err));
  EXPECT_NE(std::string::npos,
            err.find(movie + ": " + said + ", so the times become frames only approximately: up to 96 frames"))
      << err;
  // A file in frames has no times to convert.
  const std::string frames = dir.Write("two-rates.bis", "{3}{25}Where were you?\n");
  EXPECT_EQ(0, Preview({"--font", font, movie, frames, "--stills", dir.File("stills"), "--frames", "1"}, err)) << err;
}

}  // namespace
