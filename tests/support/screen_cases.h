// The cases that show what the screen holds after each copy call of a
// movie: the overlay's lifecycle test plays them through the exports, the
// end-to-end test through the patched chain under Wine. Each step names the
// one cue that the destination shows alone, or none, or what it held before.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "test_support.h"

// What the screen shows after a copy call: the pixels of one cue, drawn
// alone on a blank destination of the same geometry, or nothing.
const uint32_t kBlank = 0;
// The buffer holds what it held after its last copy: an idle call writes nothing.
const uint32_t kAsBefore = UINT32_MAX;

struct ScreenStep {
  uint32_t frame;
  uint32_t shows;  // cue number in the file, kBlank or kAsBefore
};

struct ScreenCase {
  const char* name;
  const char* subtitles;
  uint32_t pitch, rows;
  uint32_t buffers;  // the copy calls go to them in turn
  std::vector<ScreenStep> steps;
  // Rows above the band or below the band extent that some cue's glyphs
  // reach, so that the case shows what the band extent alone would leave.
  bool ink_outside_band_extent;
};

const char kEndsAlone[] = "{13}{61}Where are you going?\n";
const char kEndIsNextStart[] = "{10}{20}First of two\n{20}{30}Second, right after it\n";
// Descenders of a one-line cue reach the row below its band extent.
const char kDescenders[] = "{1}{5}jjjj gggg yyyy\n{10}{100}aaaa aaaa aaaa aaaa aaaa\n";
// Capitals with a diaeresis on line 0 reach above the band's first row at
// 200 rows, where the font's pixel size is 4 and their tops stand 5 rows high.
const char kAccentedCapitals[] =
    "{1}{5}\xC4\xCB\xCF \xD6\xDC\n{5}{9}next one\n{20}{30}\xDC\xC4 \xCB\xD6\xCF\n{40}{50}last\n";
const char kTwoBuffers[] = "{3}{5}Shown in both buffers\n{9}{12}Then the second cue, in both\n";

inline std::vector<ScreenCase> ScreenCases() {
  const std::vector<ScreenStep> ends_alone = {{1, kBlank},  {13, 1},      {14, 1},     {60, 1},
                                              {61, kBlank}, {62, kBlank}, {65, kBlank}};
  const std::vector<ScreenStep> end_is_next_start = {{1, kBlank}, {10, 1}, {19, 1}, {20, 2}, {29, 2}, {30, kBlank}};
  const std::vector<ScreenStep> descenders = {{1, 1}, {4, 1}, {5, kBlank}, {10, 2}, {99, 2}, {100, kBlank}};
  const std::vector<ScreenStep> accents = {{1, 1},  {5, 2},       {8, 2},  {9, kBlank}, {20, 3},
                                           {29, 3}, {30, kBlank}, {40, 4}, {50, kBlank}};
  // Two buffers A and B in turn, from A. The end clears the buffer of the
  // ending call; the other keeps the ended cue until the next start clears it.
  const std::vector<ScreenStep> two_buffers = {
      {1, kBlank},      // A: laid out and blanked
      {2, kBlank},      // B
      {3, 1},           // A: cue 1 starts
      {4, 1},           // B
      {5, kBlank},      // A: cue 1 ends, cleared from A
      {6, kAsBefore},   // B: still holds cue 1
      {7, kBlank},      // A
      {9, 2},           // B: cue 2 starts, cue 1 cleared from B
      {10, 2},          // A
      {11, 2},          // B
      {12, kBlank},     // A: cue 2 ends
      {13, kAsBefore},  // B: still holds cue 2
      {14, kBlank},     // A
  };
  return {
      {"ended cue with none after it", kEndsAlone, 2560, 480, 1, ends_alone, false},
      {"end frame is the next start", kEndIsNextStart, 2560, 480, 1, end_is_next_start, false},
      {"descenders at 600 rows, 32 bits", kDescenders, 3200, 600, 1, descenders, true},
      {"descenders at 600 rows, 16 bits", kDescenders, 1600, 600, 1, descenders, true},
      {"descenders at 768 rows, 32 bits", kDescenders, 4096, 768, 1, descenders, true},
      {"descenders at 768 rows, 16 bits", kDescenders, 2048, 768, 1, descenders, true},
      {"accented capitals above the band, 32 bits", kAccentedCapitals, 1280, 200, 1, accents, true},
      {"accented capitals above the band, 16 bits", kAccentedCapitals, 640, 200, 1, accents, true},
      {"two destinations in turn", kTwoBuffers, 2560, 480, 2, two_buffers, false},
  };
}

// The text of cue `number` (counted from 1) of a subtitle file.
inline std::string CueText(const char* subtitles, uint32_t number) {
  std::vector<std::string> lines = Lines(subtitles);
  const std::string& line = lines.at(number - 1);
  return line.substr(line.find('}', line.find('}') + 1) + 1);
}
