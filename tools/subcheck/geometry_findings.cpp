// The findings about the geometry the software shows the file at: a buffer
// the overlay draws nothing at, text too small to read, lines laid out
// wider than the buffer, the movie painting over the band, and cues that
// start after the movie's last frame. Each names the option that changes
// it, and offers only a geometry at which the overlay draws.
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check_steps.h"
#include "overlay/overlay.h"
#include "subcheck_internal.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/text/string_format.h"

namespace zamo::subcheck {

namespace {

// The largest height the overlay keeps, in rows (16 bits).
const uint32_t kMaxRows = 65535;

uint32_t BandFirstRow(uint32_t height) { return overlay::kBandRowNumerator * height / overlay::kBandRowDenominator; }

// The heights the overlay's table knows a display width for, ascending.
std::vector<uint32_t> KnownHeights() {
  std::vector<uint32_t> heights;
  for (uint32_t h = 1; h <= kMaxRows; ++h)
    if (overlay::DisplayWidthForHeight(h, 0) != 0) heights.push_back(h);
  return heights;
}

std::string HeightList(const std::vector<uint32_t>& heights) {
  std::string list;
  for (size_t i = 0; i < heights.size(); ++i)
    list += (i == 0 ? "" : i + 1 == heights.size() ? " or " : ", ") + std::to_string(heights[i]);
  return list;
}

bool DrawsText(const overlay::OverlayLayout& layout) {
  return layout.chars_per_line > 0 && (layout.bits_per_pixel == 16 || layout.bits_per_pixel == 32);
}

// Whether the overlay lays out a buffer of `width` x `height` pixels at
// `bits` as what it is, and draws readable text into it.
bool DrawsReadablyAt(uint32_t width, uint32_t height, uint32_t bits) {
  const overlay::OverlayLayout layout = overlay::OverlayLayoutFor(width * bits / 8, height);
  return DrawsText(layout) && layout.width == width && layout.bits_per_pixel == bits &&
         layout.font_pixel_size >= kSmallestReadablePixels;
}

// The rows from `first` up to `end` (exclusive) of a buffer `width` pixels
// wide: whether the movie's rectangle paints over any pixel of them.
bool MovieCoversRows(const MovieFacts& movie, uint32_t width, int64_t first, int64_t end) {
  if (movie.width == 0 || movie.height == 0) return false;
  const int64_t top = movie.y, bottom = int64_t(movie.y) + movie.height;
  const int64_t left = movie.x, right = int64_t(movie.x) + movie.width;
  return std::max(top, first) < std::min(bottom, end) && right > 0 && left < int64_t(width);
}

// The end (exclusive) of the rows a cue of `lines` lines is drawn on, from
// the band's first row, at a layout of `font_pixel_size` and `line_gap`.
int64_t LinesEndAt(uint32_t height, uint32_t font_pixel_size, uint32_t line_gap, size_t lines) {
  const int64_t end = BandFirstRow(height) + int64_t(lines) * (font_pixel_size + line_gap);
  return std::min<int64_t>(end, height);
}

int64_t LinesEnd(const FileReport& report, size_t lines) {
  return LinesEndAt(report.height, report.font_pixel_size, report.line_gap, lines);
}

bool DefaultBufferOfMovie(const SubcheckOptions& options) {
  return options.width && !options.buffer_given && !options.movie.path.empty();
}

// Where the software's buffer for the movie is only the default, said once
// before the consequence.
std::string DefaultBufferText(const SubcheckOptions& options) {
  return StringFormat("the software's buffer for this %ux%u movie is %ux%u as far as this tool knows (the default)",
                      options.movie.width, options.movie.height, options.width, options.height);
}

const char kOtherBufferRemedy[] = "if the software's buffer is another, give it with --buffer WxH";

std::string NoDisplayWidthText(const FileReport& report) {
  return StringFormat("at %u rows the overlay has no display width (its table knows only the heights %s)",
                      report.height, HeightList(KnownHeights()).c_str());
}

void NothingDrawn(const std::string& message, std::vector<Finding>* findings) {
  findings->push_back({kFindingNothingDrawn, 0, 0, message});
}

// The geometry as --pitch and --height name it.
void CheckDestinationGeometry(const FileReport& report, std::vector<Finding>* findings) {
  if (report.chars_per_line == 0) {
    std::string why = report.font_pixel_size == 0
                          ? StringFormat("at %u rows the font pixel size is 0", report.height)
                          : StringFormat(
                                "at %u rows the overlay has no display width (it keeps the one of the "
                                "last movie of a height it knows, and has none before)",
                                report.height);
    NothingDrawn(why + ", so no line holds a character and no subtitle is drawn; check --height", findings);
  } else if (report.bits_per_pixel != 16 && report.bits_per_pixel != 32) {
    NothingDrawn(StringFormat("at %u bits per pixel (pitch %u) the overlay draws no text; only 16- and "
                              "32-bit destinations get subtitles; check --pitch",
                              report.bits_per_pixel, report.pitch),
                 findings);
  } else if (report.font_pixel_size < kSmallestReadablePixels) {
    findings->push_back({kFindingTextTooSmall, 0, 0,
                         StringFormat("at %u rows the text is %u pixels tall: too small to read; the overlay sizes "
                                      "the text by the movie's height, so a movie this low shows it this small; "
                                      "check --height",
                                      report.height, report.font_pixel_size)});
  }
}

// The geometry as a buffer of pixels names it: --buffer and --bits, or the
// movie's default buffer.
void CheckBufferGeometry(const SubcheckOptions& options, const FileReport& report, std::vector<Finding>* findings) {
  const bool of_movie = DefaultBufferOfMovie(options);
  const std::string software = of_movie ? DefaultBufferText(options) + ", and " : std::string();
  const std::string consequence =
      of_movie ? std::string(", so the software shows no subtitles for this movie; ") + kOtherBufferRemedy
               : std::string();
  if (options.bits != 16 && options.bits != 32) {
    NothingDrawn(software +
                     StringFormat("at %u bits per pixel the overlay draws no text: only 16- and 32-bit buffers get "
                                  "subtitles",
                                  options.bits) +
                     (of_movie ? consequence : "; check --bits"),
                 findings);
  } else if (report.chars_per_line == 0) {
    const std::string why = report.font_pixel_size == 0
                                ? StringFormat("at %u rows the font pixel size is 0", report.height)
                                : NoDisplayWidthText(report);
    NothingDrawn(software + why + ", so no line holds a character" +
                     (of_movie ? consequence : std::string("; give --buffer one of those heights")),
                 findings);
  } else if (report.width != options.width || report.bits_per_pixel != options.bits) {
    NothingDrawn(software +
                     StringFormat("at %u rows the overlay takes the %u bytes of a row for %u pixels of %u bits, "
                                  "not %u of %u, and draws no readable text",
                                  report.height, report.pitch, report.width, report.bits_per_pixel, options.width,
                                  options.bits) +
                     (of_movie ? consequence : std::string("; check --buffer")),
                 findings);
  } else if (report.font_pixel_size < kSmallestReadablePixels) {
    const uint32_t readable_height =
        (kSmallestReadablePixels * overlay::kFontSizeDenominator + overlay::kFontSizeNumerator - 1) /
        overlay::kFontSizeNumerator;
    findings->push_back(
        {kFindingTextTooSmall, 0, 0,
         software + StringFormat("at %u rows the text is %u pixels tall: too small to read; the overlay sizes the "
                                 "text by the buffer's height, so a buffer this low shows it this small; %s (the "
                                 "text is %u pixels tall from %u rows on)",
                                 report.height, report.font_pixel_size,
                                 of_movie ? kOtherBufferRemedy : "check --buffer", kSmallestReadablePixels,
                                 readable_height)});
  }
}

// The movie's place in a buffer of `width` x `height` pixels: where --at
// put it, else centred. False when --at lies outside it.
bool MoviePlaceAt(const SubcheckOptions& options, BufferSize buffer, MovieFacts* movie) {
  *movie = options.movie;
  if (options.at_given) return movie->x < int32_t(buffer.width) && movie->y < int32_t(buffer.height);
  CentredPosition(buffer, movie->width, movie->height, &movie->x, &movie->y);
  return true;
}

// Whether the overlay draws readable text into `buffer` at the options'
// depth, the movie (placed as MoviePlaceAt places it) leaves the band free,
// and, with `whole_lines`, the buffer holds the lines the overlay lays out.
bool KeepsBandFree(const SubcheckOptions& options, BufferSize buffer, bool whole_lines) {
  if (!DrawsReadablyAt(buffer.width, buffer.height, options.bits)) return false;
  const overlay::OverlayLayout layout = overlay::OverlayLayoutFor(buffer.width * options.bits / 8, buffer.height);
  if (whole_lines && layout.display_width > buffer.width) return false;
  MovieFacts movie;
  return MoviePlaceAt(options, buffer, &movie) &&
         !MovieCoversRows(movie, buffer.width, BandFirstRow(buffer.height), buffer.height);
}

// The lowest buffer that keeps the band free, in this order: one of the
// options' width whose lines it holds whole; one of the overlay's own
// sizes (a height of its table at its display width) that holds the movie,
// where no line is cut; one of the options' width, whose lines are cut at
// its sides. {0, 0} when none.
BufferSize FreeBandBuffer(const SubcheckOptions& options) {
  const std::vector<uint32_t> heights = KnownHeights();
  for (uint32_t height : heights) {
    if (height != options.height && KeepsBandFree(options, {options.width, height}, true))
      return {options.width, height};
  }
  for (uint32_t height : heights) {
    const BufferSize own = {overlay::DisplayWidthForHeight(height, 0), height};
    if (own.width < options.movie.width || (own.width == options.width && own.height == options.height)) continue;
    if (KeepsBandFree(options, own, true)) return own;
  }
  for (uint32_t height : heights) {
    if (height != options.height && KeepsBandFree(options, {options.width, height}, false))
      return {options.width, height};
  }
  return {0, 0};
}

// What keeps the band free: the movie moved up within this buffer, or
// another buffer at which the overlay draws; empty when neither.
std::string FreeBandRemedy(const SubcheckOptions& options, const FileReport& report) {
  std::vector<std::string> ways;
  const int64_t free_top = int64_t(BandFirstRow(report.height)) - options.movie.height;
  if (free_top >= 0) ways.push_back(StringFormat("--at %d,%lld", std::max(0, options.movie.x), (long long)free_top));
  const BufferSize buffer = FreeBandBuffer(options);
  if (buffer.height) {
    ways.push_back(StringFormat("--buffer %ux%u", buffer.width, buffer.height) +
                   (options.at_given ? StringFormat(" --at %d,%d", options.movie.x, options.movie.y) : ""));
  }
  if (ways.empty()) return std::string();
  return (ways.size() == 2 ? ways[0] + " or " + ways[1] : ways[0]) + " keeps the band free";
}

}  // namespace

BufferSize DefaultBufferFor(uint32_t movie_width, uint32_t movie_height) {
  if (movie_width <= kDefaultBufferWidth && movie_height <= kDefaultBufferHeight)
    return {kDefaultBufferWidth, kDefaultBufferHeight};
  return {movie_width, movie_height};
}

void CentredPosition(BufferSize buffer, uint32_t movie_width, uint32_t movie_height, int32_t* x, int32_t* y) {
  *x = (int32_t(buffer.width) - int32_t(movie_width)) / 2;
  *y = (int32_t(buffer.height) - int32_t(movie_height)) / 2;
}

bool MovieHidesLines(const CheckGeometry& geometry, const MovieFacts& movie, uint32_t lines) {
  const overlay::OverlayLayout layout = overlay::OverlayLayoutFor(geometry.pitch, geometry.height);
  if (geometry.width == 0 || lines == 0 || !DrawsText(layout)) return false;
  const int64_t end = LinesEndAt(geometry.height, layout.font_pixel_size, layout.line_gap, lines);
  return MovieCoversRows(movie, geometry.width, BandFirstRow(geometry.height), end);
}

CheckGeometry BufferGeometry(uint32_t width, uint32_t height, uint32_t bits, bool buffer_given, bool at_given) {
  return {width, height, bits, width * bits / 8, buffer_given, at_given};
}

void CheckGeometryFindings(const SubcheckOptions& options, const FileReport& report, std::vector<Finding>* findings) {
  if (options.width == 0) {
    CheckDestinationGeometry(report, findings);
  } else {
    CheckBufferGeometry(options, report, findings);
  }
}

void CheckMovieBand(const SubcheckOptions& options, FileReport* report, std::vector<Finding>* findings) {
  if (options.width == 0 || options.movie.path.empty() || report->chars_per_line == 0) return;
  for (const Finding& finding : *findings)
    if (finding.kind == kFindingNothingDrawn) return;
  const int64_t band_first = BandFirstRow(report->height);
  const CheckGeometry geometry = {options.width, options.height,       options.bits,
                                  options.pitch, options.buffer_given, options.at_given};
  size_t shown = 0, hidden = 0;
  for (CueReport& cue : report->cues) {
    const size_t lines = WrappedLines(*report, cue).size();
    cue.hidden_by_movie = MovieHidesLines(geometry, options.movie, uint32_t(lines));
    shown += cue.shown;
    hidden += cue.shown && cue.hidden_by_movie;
  }
  // The rows a cue's lines may take: those the movie hides are the finding.
  const int64_t lines_end = LinesEnd(*report, overlay::kLineCount);
  if (!MovieCoversRows(options.movie, options.width, band_first, lines_end)) return;
  const MovieFacts& movie = options.movie;
  const int64_t first = std::max<int64_t>(movie.y, band_first);
  const int64_t last = std::min<int64_t>(int64_t(movie.y) + movie.height, report->height) - 1;
  const std::string rows = first == last ? StringFormat("row %lld", (long long)first)
                                         : StringFormat("rows %lld to %lld", (long long)first, (long long)last);
  std::string message = StringFormat(
      "the movie's %ux%u rectangle at %d,%d covers %s of the subtitle band (rows %lld to %u of the "
      "%ux%u buffer), and the video library paints over the subtitles there",
      movie.width, movie.height, movie.x, movie.y, rows.c_str(), (long long)band_first, report->height - 1,
      options.width, report->height);
  const std::string hides = StringFormat("%u of the %u cues shown", unsigned(hidden), unsigned(shown));
  if (DefaultBufferOfMovie(options)) {
    message += "; " + DefaultBufferText(options) + ", so the software shows " +
               (hidden == shown ? "no subtitles for this movie" : "none of " + hides) + "; " + kOtherBufferRemedy;
  } else {
    const std::string remedy = FreeBandRemedy(options, *report);
    message +=
        ", hiding " + (hidden == shown ? std::string("every cue") : hides) + "; " +
        (remedy.empty() ? std::string("no --at in this buffer and no buffer that the overlay draws at leaves the "
                                      "band free")
                        : remedy);
  }
  findings->push_back({kFindingMovieCoversBand, 0, 0, message});
}

void CheckCutOff(const FileReport& report, const LineMeasure& measure, const CueReport& cue, const CodePage* page,
                 std::vector<Finding>* findings) {
  const int64_t width = report.width, display = report.display_width;
  if (width == 0 || display <= width || report.chars_per_line == 0) return;
  const std::vector<std::string> lines = WrappedLines(report, cue);
  std::string lost;
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    int32_t line_width = 0;
    for (unsigned char c : line) line_width += measure.advance[c];
    // As the drawing centres it, and the writer keeps to the buffer's columns.
    int64_t x = (int32_t(display) - line_width) / 2;
    std::string left, right;
    for (unsigned char c : line) {
      const int64_t end = x + measure.advance[c];
      if (x < 0) left += char(c);
      if (end > width) right += char(c);
      x = end;
    }
    if (left.empty() && right.empty()) continue;
    lost += StringFormat("%sline %u loses ", lost.empty() ? "" : ", ", unsigned(l + 1));
    if (!left.empty()) lost += Quote(left, page) + " at the left edge" + (right.empty() ? "" : " and ");
    if (!right.empty()) lost += Quote(right, page) + " at the right edge";
  }
  if (lost.empty()) return;
  const int64_t widest = 2 * width - display;
  const std::string remedy =
      widest > 0 ? StringFormat("shorten the text so that no line is wider than %lld pixels", (long long)widest)
                 : std::string("no line is shown whole in this buffer: check --buffer");
  findings->push_back({kFindingTextCutOff, cue.line, cue.index,
                       StringFormat("cue %u: the overlay lays its lines out for its display width of %lld pixels and "
                                    "centres them on it, but the buffer is %lld pixels wide and cuts them off: %s; %s",
                                    cue.index, (long long)display, (long long)width, lost.c_str(), remedy.c_str())});
}

std::string AfterMovieEndMessage(uint32_t cue, int32_t start, uint64_t frames, double fps) {
  const std::string length = fps > 0 ? " (the movie lasts " + ClockTime(double(frames) / fps) + ")" : std::string();
  return StringFormat(
      "cue %u starts on %s, after the movie's last frame %llu%s, so it is never shown; start it on "
      "frame %llu at the latest, or check that the subtitles are this movie's",
      cue, FrameWithTime(start, fps).c_str(), (unsigned long long)frames, length.c_str(), (unsigned long long)frames);
}

bool StartsAfterMovieEnd(int32_t start, uint64_t frames) { return frames > 0 && start > 0 && uint64_t(start) > frames; }

void FindCuesAfterMovieEnd(const std::vector<int32_t>& starts, const std::vector<uint32_t>& lines, uint64_t frames,
                           double fps, std::vector<EngineFinding>* findings) {
  for (size_t i = 0; i < starts.size(); ++i) {
    if (!StartsAfterMovieEnd(starts[i], frames)) continue;
    const uint32_t line = i < lines.size() ? lines[i] : 0;
    findings->push_back({FindingKindName(kFindingCueAfterMovieEnd), line, uint32_t(i + 1),
                         AfterMovieEndMessage(uint32_t(i + 1), starts[i], frames, fps)});
  }
}

}  // namespace zamo::subcheck
