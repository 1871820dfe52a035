// subconv's --fps-of on a stream whose pictures state no rate: built where
// FFmpeg has the MJPEG demuxer (tests/tools/subconv/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_movies.h"
#include "tests/support/test_support.h"
#include "tools/subconv/subconv.h"

using namespace zamo;
using namespace zamo::subconv;

namespace {

// Asks for the frame rate of a movie made to state none, and expects a refusal: exit 2, a message
// that carries the movie's path and points to --fps, and an OUT that reads back as no bytes. The
// sentence is matched to its line end, so rewording it in the tool means rewording it here.
TEST(Subconv, FpsOfRefusesAMovieThatGivesNoRate) {
  ZAMO_SKIP_WITHOUT_TEST_MOVIES();
  ScopedTempDir dir;
  const std::string srt = dir.Write("in.srt", "1\n00:00:01,000 --> 00:00:02,000\nPchn\xC4\x85\xC4\x87\n");
  const std::string out = dir.File("out.bis");
  std::string rateless, error;
  ASSERT_TRUE(MakeTestMovie(kMovieWithoutRate, dir.path(), rateless, error)) << error;
  const char* args[] = {"--fps-of", rateless.c_str(), srt.c_str(), out.c_str()};
  std::string standard_output, messages;
  EXPECT_EQ(2, RunSubconv(4, args, standard_output, messages));
  EXPECT_NE(std::string::npos,
            messages.find("subconv: --fps-of: " + rateless + ": the movie gives no frame rate; give it with --fps\n"))
      << messages;
  EXPECT_EQ("", ReadFileBytes(out));
}

}  // namespace
