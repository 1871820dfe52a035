// The steps of checking one file, shared by the files that make them.
#pragma once

#include <ft2build.h>
#include <stdint.h>

#include <string>
#include <vector>
#include FT_FREETYPE_H

#include "overlay/overlay.h"
#include "start_index.h"
#include "subcheck_internal.h"
#include "tools/common/font/font_face.h"

namespace zamo::subcheck {

using zamo::OpenFontFace;

// The page that the font at `path` records it was made for by subfont, or
// null (an ordinary font, or none that opens). Read through `io`.
const CodePage* FontCodePage(const FileIo& io, const char* path);

// The code page a check decodes with when --codepage names none.
const char kDefaultCheckPage[] = "iso-8859-1";

// A text for a message: decoded, in quotes, cut after a few dozen bytes.
std::string Quote(const std::string& bytes, const CodePage* page);
// The name of the code page the report decodes with.
const char* PageName(const CodePage* page);

// The cue that became active on `first` and was drawn to `last`.
struct Activation {
  uint32_t cue;
  uint32_t first;
  uint32_t last;
  bool to_movie_end;
};

// Runs the overlay's schedule over the movie on `s`, which holds the file's
// cue table and an open font; fills `activations` in frame order and marks
// the shown cues in `cues`. With a PNG directory it also draws each starting
// cue as the copy call of that frame does and writes the destination. False
// with `error` set when a PNG can't be written.
bool PlayMovie(const SubcheckOptions& options, const std::vector<StartEntry>& starts, overlay::OverlayState& s,
               uint8_t* destination, std::vector<CueReport>& cues, std::vector<Activation>* activations,
               std::string* error);

// The findings of the schedule about one cue: never shown, and why; ends.
// Frames are named with their times at `fps` (0: none).
void CheckSchedule(const std::vector<CueReport>& cues, const std::vector<Activation>& activations,
                   const std::vector<StartEntry>& starts, const CueReport& cue, double fps,
                   std::vector<Finding>* findings);

// What the file's first cue says the frame rate is, or 0.
double FrameRateLineOf(const FileReport& report);

// How the drawing measures lines on `s` (layout and font as the movie left
// them), and the widest advance it gives any one character: a line of n
// characters is never wider than n times that, so only longer lines need
// the drawing's measure.
struct LineMeasure {
  const overlay::OverlayState& s;
  int32_t widest_glyph;  // pixels
  int32_t advance[256];  // pixels, each byte's as the drawing advances by it
};
LineMeasure MakeLineMeasure(const overlay::OverlayState& s);

// The findings about one cue's text.
void CheckCueText(const SubcheckOptions& options, const FileReport& report, const LineMeasure& measure,
                  const CueReport& cue, std::vector<Finding>* findings);

// The geometry's findings (geometry_findings.cpp): a geometry at which the
// overlay draws nothing, or text too small to read, named by the options
// that give it.
void CheckGeometryFindings(const SubcheckOptions& options, const FileReport& report, std::vector<Finding>* findings);
// Marks the cues whose lines the movie paints over, and the finding of a
// movie over the band's rows, with a geometry that frees them; nothing
// without a movie, or where nothing is drawn.
void CheckMovieBand(const SubcheckOptions& options, FileReport* report, std::vector<Finding>* findings);

// The findings of the probe's record of the file's movie (options.probe):
// the cues whose start frame the software never copied (no longer shown in
// the report), and, when it copies into two buffers in turn, the clears
// that reach one of them only (probe_findings.cpp).
void CheckProbePlay(const SubcheckOptions& options, const std::vector<Activation>& activations, FileReport* report,
                    std::vector<Finding>* findings);
// A cue's lines laid out wider than the buffer, and what the buffer cuts off.
void CheckCutOff(const FileReport& report, const LineMeasure& measure, const CueReport& cue, const CodePage* page,
                 std::vector<Finding>* findings);
// Whether a cue starting on `start` comes after the movie's last frame
// `frames` (0: not known), and the finding's message.
bool StartsAfterMovieEnd(int32_t start, uint64_t frames);
std::string AfterMovieEndMessage(uint32_t cue, int32_t start, uint64_t frames, double fps);

// The subconv command that writes the checked file anew as the overlay
// reads it, for a remedy that ends with it: in the page the text is read
// in, at the rate of the check's movie when `with_rate` (a file timed in
// seconds), as that movie's subtitle file, or beside the file under another
// name when that would be the file itself (subconv writes no file over its
// input). Complete ("with: subconv ...") when the check knows the movie or
// needs no rate; else it names what to fill in. `input_page` (null: none)
// is the page subconv reads the file in.
std::string SubconvRemedy(const SubcheckOptions& options, const std::string& path, bool with_rate,
                          const char* input_page = nullptr);

// File-wide findings about the bytes: a byte-order mark, UTF-16, a 0x1A
// before the end, and text saved in another code page than the check's.
// Sets the report's saved page when the text looks saved in another.
void CheckRawBytes(const SubcheckOptions& options, const std::string& raw, FileReport* report,
                   std::vector<Finding>* findings);

// A file without a cue line that another subtitle format's reader takes.
void CheckFormat(const SubcheckOptions& options, const std::string& path, const std::string& raw,
                 std::vector<Finding>* findings);

}  // namespace zamo::subcheck
