// The one reader of frame rates, and the rule between times and frames.
#include "tools/common/formats/frame_rate.h"

#include <gtest/gtest.h>

#include <string>

using namespace zamo;

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a refused text
// the test is marked failed and goes on with whatever the rate holds.
FrameRate Rate(const char* text) {
  FrameRate rate{0, 0};
  EXPECT_TRUE(ParseFrameRate(text, rate)) << text;
  return rate;
}

TEST(FrameRate, EachFormIsReadAsAnExactFraction) {
  struct Case {
    const char* text;
    int64_t numerator, denominator;
  };
  // The fractions are not reduced: the digits after the point or comma set the denominator, so
  // 29.97 is 2997/100, and 2000/2 stays as written.
  const Case cases[] = {
      {"25", 25, 1},
      {"23.976", 23976, 1000},
      {"29,97", 2997, 100},  // a decimal comma
      {"29.97", 2997, 100},
      {"30000/1001", 30000, 1001},
      {"24000/1001", 24000, 1001},
      {"0.5", 5, 10},  // slow, but a rate
      {"1000", 1000, 1},
      {"1000.000000", 1000000000, 1000000},
      {"2000/2", 2000, 2},  // 1000 fps, however written
      {"007", 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrameRate rate{0, 0};
    ASSERT_TRUE(ParseFrameRate(c.text, rate));
    EXPECT_EQ(c.numerator, rate.numerator);
    EXPECT_EQ(c.denominator, rate.denominator);
  }
}

TEST(FrameRate, ZeroNegativesJunkAndRatesAbove1000AreRefused) {
  // Several of these lie just past a limit that the accepted cases touch: 1000.000000 has six
  // decimals and 25.1234567 has seven, while 2001/2 is 1000.5 and so above 1000.
  const char* const cases[] = {
      "",
      "0",
      "0.0",
      "0,000",
      "0/1001",
      "1/0",
      "-25",
      "+25",
      "-1/2",
      "25.",
      "25,",
      ".5",
      ",5",
      "/1001",
      "30000/",
      "25fps",
      "25 ",
      " 25",
      "2 5",
      "1e2",
      "25.5.5",
      "29,97,1",
      "1/2/3",
      "1000.1",
      "1001",
      "2001/2",
      "0x19",
      "25.1234567",
      "30000/1234567",
      "12345678",
      "twenty-five",
      "25\t",
      "inf",
      "nan",
  };
  // Shared by the cases and never reset, so a refused text that wrote to the numerator would show
  // at once.
  FrameRate rate{7, 7};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseFrameRate(text, rate));
    EXPECT_EQ(7, rate.numerator) << "a refused text leaves the rate as it was";
  }
}

TEST(FrameRate, ARateLineMayHaveBlanksAroundTheRate) {
  FrameRate rate{0, 0};
  for (const char* text : {"25", " 25", "25 ", "\t29,97\t", "  24000/1001 "}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ParseFrameRateLine(text, rate));
  }
  // Blanks around the rate are allowed, but not inside it, nor may other words follow.
  for (const char* text : {"", "  ", "2 5", "25 fps", "Hi"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseFrameRateLine(text, rate));
  }
}

TEST(FrameRate, FramesPerSecondIsTheFractionsValue) {
  // Exact comparison works because a division of two exactly held integers rounds to the nearest
  // double, which is also what the literal is.
  EXPECT_EQ(25.0, FramesPerSecond(Rate("25")));
  EXPECT_EQ(23.976, FramesPerSecond(Rate("23.976")));
  EXPECT_EQ(29.97, FramesPerSecond(Rate("29,97")));
  EXPECT_EQ(30000.0 / 1001, FramesPerSecond(Rate("30000/1001")));
  // A zero denominator gives 0.0; a plain 0/0 would be NaN, which equals nothing.
  EXPECT_EQ(0.0, FramesPerSecond(FrameRate{0, 0}));
}

// The documented rounding: a time goes to the frame that starts nearest to it,
// half-way to the later one; frame 1 starts at time 0.
TEST(FrameRate, TimesGoToTheFrameThatStartsNearest) {
  struct Case {
    int64_t milliseconds;
    const char* fps;
    int64_t frame;
  };
  // The frame is the time in frames, rounded, plus 1. At 25 fps, 1019 ms is 25.475 frames, so
  // frame 26, and 1020 ms is 25.5, which rounds up to frame 27. At 30000/1001, 1001 ms is exactly
  // 30 frames, so frame 31.
  const Case cases[] = {
      {0, "25", 1},
      {19, "25", 1},
      {20, "25", 2},  // 20 ms is half of a 40 ms frame
      {1000, "25", 26},
      {1019, "25", 26},
      {1020, "25", 27},
      {3500, "25", 89},
      {1000, "23.976", 25},
      {10000, "23.976", 241},
      {1001, "30000/1001", 31},
      {3600000, "25", 90001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.milliseconds) + " ms at " + c.fps);
    EXPECT_EQ(c.frame, FrameForTime(c.milliseconds, Rate(c.fps)));
  }
}

TEST(FrameRate, RetimingKeepsTheTimeAFrameStartsAt) {
  struct Case {
    int64_t frame;
    const char* from;
    const char* to;
    int64_t retimed;
  };
  // Frame 26 at 50 fps starts at 25/50 = 0.5 s, which is 12.5 frames at 25 fps; that rounds up to
  // 13, giving frame 14. Frame 27 starts at 0.52 s, exactly 13 frames, and so lands on 14 as well.
  const Case cases[] = {
      {1, "25", "50", 1},   {26, "25", "50", 51},     {26, "50", "25", 14},  // 0.5 s lies half-way
      {27, "50", "25", 14}, {25, "23.976", "25", 26}, {1001, "25", "25", 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frame) + " from " + c.from + " to " + c.to);
    EXPECT_EQ(c.retimed, RetimeFrame(c.frame, Rate(c.from), Rate(c.to)));
  }
}

// A report's time beside a frame is when that frame is on the screen, the
// same rule as the conversion's: a cue converted from a time comes back as
// that time.
TEST(FrameRate, FrameTimesAreWhenTheFramesAreOnTheScreen) {
  struct Case {
    int64_t first, last;
    double fps;
    const char* text;
  };
  const Case cases[] = {
      {16, 48, 24, "0:00:00.625 to 0:00:02.000"},
      {1, 1, 25, "0:00:00.000"},
      {26, 26, 25, "0:00:01.000"},
      {241, 300, 24000.0 / 1001, "0:00:10.010 to 0:00:12.513"},
      {90001, 90025, 25, "1:00:00.000 to 1:00:01.000"},
      {0, 0, 25, "-0:00:00.040"},
      {5, 9, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " to " + std::to_string(c.last));
    EXPECT_EQ(c.text, FramesTimeText(c.first, c.last, c.fps));
  }
  EXPECT_EQ("1:01:01.500", ClockTime(3661.4996));
}

}  // namespace
