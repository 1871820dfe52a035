// Checking one subtitle file: the overlay's own open, reader, layout and cue
// schedule run on a state of the tool's own against a simulated movie, then
// every finding that tells the author where the overlay shows the file
// otherwise than meant. CheckFile reads as the order of that work.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "check_steps.h"
#include "overlay/overlay.h"
#include "subcheck_internal.h"
#include "timing.h"
#include "tools/common/io/file_io.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/read_file.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"

namespace zamo::subcheck {

namespace {

void* AllocateZeroed(size_t bytes) { return calloc(bytes, 1); }

// A text quoted in a message is cut after this many bytes.
const size_t kQuoteBytes = 40;

#define SUBCHECK_FINDING_NAME(kind, name) name,
const char* const kFindingKindNames[] = {SUBCHECK_FINDINGS(SUBCHECK_FINDING_NAME)};
#undef SUBCHECK_FINDING_NAME

// --- The file as the reader sees it -------------------------------------

// Where each piece of the file begins, and the findings about pieces that
// the reader passes over or cuts short.
struct PieceScan {
  uint32_t next_line;               // source line of the next piece
  std::vector<uint32_t> cue_lines;  // one per cue, in file order
  std::vector<Finding> findings;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void CheckNulInPiece(PieceScan* scan, uint32_t line, const char* piece, size_t length) {
  const char* nul = static_cast<const char*>(memchr(piece, '\0', length));
  if (!nul) return;
  std::string lost(nul + 1, piece + length);
  while (!lost.empty() && (lost.back() == '\n' || lost.back() == '\0')) lost.pop_back();
  const uint32_t cue = static_cast<uint32_t>(scan->cue_lines.size());
  scan->findings.push_back({kFindingNulByte, line, cue,
                            StringFormat("cue %u: a NUL byte stands in this line, and the overlay's text ends "
                                         "there: %s is not shown; remove the byte",
                                         cue, Quote(lost, nullptr).c_str())});
}

// The reader makes a cue of every piece whose first character is "{"; a
// piece that runs on from the previous one (a line longer than a piece)
// begins on that one's line.
void VisitPiece(void* context, const char* piece, size_t length) {
  PieceScan* scan = static_cast<PieceScan*>(context);
  const uint32_t line = scan->next_line;
  if (piece[length - 1] == '\n') ++scan->next_line;
  if (piece[0] == '{') {
    scan->cue_lines.push_back(line);
    CheckNulInPiece(scan, line, piece, length);
    return;
  }
  size_t i = 0;
  while (IsBlank(piece[i])) ++i;
  if (i > 0 && piece[i] == '{') {
    scan->findings.push_back({kFindingSpaceBeforeBrace, line, 0,
                              "this line begins with a space before its \"{\", so the overlay passes over it "
                              "and its cue is lost; remove what stands before the \"{\""});
  }
}

// Every reading of the file, the overlay reader's too, opens it as the tools
// open an input: a regular file of at most kMaxInputBytes, never a pipe,
// which would make the reader wait for ever, nor a device, which could make
// it read for ever. Each opening looks again, as another file may have taken
// the name's place in between. The reader's context.
struct InputReading {
  const FileIo* io;        // what every reading goes through
  std::string refusal;     // why the last opening refused the file
  bool allocation_failed;  // a cue table's allocation failed: told from a file that changed
};

InputReading* Reading(void* context) { return static_cast<InputReading*>(context); }

void* OpenInput(void* context, const char* path) {
  uint64_t bytes = 0;
  InputReading* reading = Reading(context);
  reading->refusal.clear();
  return OpenInputFile(*reading->io, path, bytes, reading->refusal);
}

size_t ReadInput(void* context, void* file, void* buffer, size_t bytes) {
  const FileIo& io = *Reading(context)->io;
  size_t got = 0;
  return io.read(io.context, static_cast<FILE*>(file), static_cast<char*>(buffer), bytes, got) ? got : 0;
}

void CloseInput(void* context, void* file) {
  const FileIo& io = *Reading(context)->io;
  io.close(io.context, static_cast<FILE*>(file));
}

void* AllocateForCues(void* context, size_t bytes) {
  const FileIo& io = *Reading(context)->io;
  void* block = io.allocate(io.context, bytes);
  if (!block) Reading(context)->allocation_failed = true;
  return block;
}

std::string Unreadable(const InputReading& reading, const std::string& path) {
  return reading.refusal.empty() ? path + ": cannot be read" : reading.refusal;
}

// --- The steps ----------------------------------------------------------

CheckResult Fail(FileReport* report, CheckResult result, const std::string& error) {
  report->error = error;
  return result;
}

// The overlay's own open, without a movie path, opens the font; the cue
// table is this file's rather than one beside a movie.
CheckResult OpenOverlay(const SubcheckOptions& options, const std::string& path, size_t expected_cues,
                        overlay::OverlayState& s, FileReport* report) {
  overlay::OverlaySetFaceOpener(s, OpenFontFace, const_cast<FileIo*>(options.io));
  overlay::OverlayOpen(s, nullptr);
  if (!overlay::OverlayFontFace(s)) {
    FileIdentity identity;
    const bool missing = InspectPath(overlay::OverlayFontPath(s), identity) == kPathMissing;
    return Fail(report, kFontUnusable,
                std::string(overlay::OverlayFontPath(s)) + (missing ? ": not found" : ": cannot be opened as a font"));
  }
  InputReading reading = {options.io, "", false};
  const overlay::CueFileIo io = {OpenInput, ReadInput, CloseInput, AllocateForCues, &reading};
  const overlay::CueTable* cues = overlay::OverlayLoadCues(s, path.c_str(), &io);
  if (reading.allocation_failed)
    return Fail(report, kOutOfMemory,
                StringFormat("%s: not enough memory for its %u cues", path.c_str(), unsigned(expected_cues)));
  if (!cues) return Fail(report, kFileUnreadable, Unreadable(reading, path));
  if (cues->count != expected_cues) return Fail(report, kFileUnreadable, path + ": changed while it was read");
  return kChecked;
}

// The file as the reader's pieces and as bytes: where each cue stands, and
// the findings about the bytes. The bytes go before the cue table comes,
// so that the two are never held at once.
CheckResult ReadFile(const SubcheckOptions& options, const std::string& path, PieceScan* scan, FileReport* report,
                     std::vector<Finding>* findings) {
  InputReading reading = {options.io, "", false};
  const overlay::CueFileIo io = {OpenInput, ReadInput, CloseInput, overlay::kStdioCueFileIo.allocate, &reading};
  if (!overlay::ReadCueFilePieces(path.c_str(), VisitPiece, scan, &io))
    return Fail(report, kFileUnreadable, Unreadable(reading, path));
  std::string raw;
  if (!ReadWholeFile(*options.io, path, raw, report->error)) return kFileUnreadable;
  CheckRawBytes(options, raw, report, findings);
  if (scan->cue_lines.empty()) CheckFormat(options, path, raw, findings);
  return kChecked;
}

// The movie played into a destination of the options' geometry.
CheckResult PlayOnDestination(const SubcheckOptions& options, const std::vector<StartEntry>& starts,
                              overlay::OverlayState& s, FileReport* report, std::vector<Activation>* activations) {
  const size_t destination_bytes = size_t(options.pitch) * options.height;
  uint8_t* destination = static_cast<uint8_t*>(g_allocate_destination(destination_bytes));
  if (!destination) {
    return Fail(report, kOutOfMemory,
                StringFormat("%s: not enough memory for a destination of %u bytes (--pitch %u x --height %u)",
                             report->path.c_str(), unsigned(destination_bytes), options.pitch, options.height));
  }
  const bool played = PlayMovie(options, starts, s, destination, report->cues, activations, &report->error);
  free(destination);
  return played ? kChecked : kPngUnwritable;
}

void ListCues(const overlay::CueTable& table, const std::vector<uint32_t>& cue_lines, FileReport* report) {
  report->cues.reserve(table.count);
  for (uint32_t i = 1; i <= table.count; ++i) {
    const overlay::Cue& cue = table.entries[i];
    report->cues.push_back({i, cue_lines[i - 1], cue.start_frame, cue.end_frame, false, false, 0, cue.text});
  }
}

void CopyLayout(const SubcheckOptions& options, const overlay::OverlayLayout& layout, FileReport* report) {
  report->width = layout.width;
  report->height = layout.height;
  report->pitch = options.pitch;
  report->bits_per_pixel = layout.bits_per_pixel;
  report->display_width = layout.display_width;
  report->font_pixel_size = layout.font_pixel_size;
  report->line_gap = layout.line_gap;
  report->chars_per_line = layout.chars_per_line;
}

bool IsNeverShown(FindingKind kind) {
  return kind == kFindingBeforeFirstFrame || kind == kFindingSameStartFrame || kind == kFindingHiddenByActiveCue;
}

// A file that gives the overlay no cue at all. Another finding about such
// a file (another format, UTF-16, a cue line passed over) already says why
// no cue was found and what to do.
void CheckSomethingToShow(const FileReport& report, const std::vector<Finding>& scan_findings,
                          std::vector<Finding>* findings) {
  if (!report.cues.empty() || !findings->empty() || !scan_findings.empty()) return;
  findings->push_back({kFindingNoCue, 0, 0,
                       "the file holds no cue, so the movie plays without subtitles; give it cue lines such as "
                       "{25}{75}Text, or remove it"});
}

// The frames a shown cue is drawn on, and the characters on its lines.
uint64_t FramesDrawn(const CueReport& cue) { return uint64_t(cue.last_frame) - uint32_t(cue.start_frame) + 1; }

// The timing checks of every shown cue, at the report's frame rate: that of
// the options or of the file's frame-rate line; without one, a note says
// what went unchecked.
void CheckTimings(const SubcheckOptions& options, FileReport* report, std::vector<Finding>* findings) {
  TimingLimits limits = options.timing;
  limits.fps = report->fps;
  if (limits.fps <= 0) {
    report->notes.push_back(
        "no frame rate (neither --fps nor a frame-rate line), so reading speed and durations are not checked");
  }
  for (const CueReport& cue : report->cues) {
    // A cue that never ends, or ends before it starts, has its own finding.
    if (!cue.shown || cue.to_movie_end || cue.end_frame <= cue.start_frame) continue;
    if (cue.index == 1 && FrameRateOfText(cue.text) > 0) continue;
    size_t characters = 0;
    for (const std::string& line : WrappedLines(*report, cue)) characters += line.size();
    if (characters == 0) continue;
    CheckTiming(limits, cue, FramesDrawn(cue), characters, findings);
  }
}

// A --codepage other than the page the font was made for: the font draws
// the text in its own page whatever the check reads it in.
void CheckFontCodePage(const SubcheckOptions& given, const FileReport& report, std::vector<Finding>* findings) {
  if (!given.code_page || !report.font_page || given.code_page == report.font_page) return;
  findings->push_back(
      {kFindingFontCodePage, 0, 0,
       StringFormat("the font was made by subfont for %s, but the text is checked as %s: the "
                    "overlay draws its bytes as %s characters; make the font with subfont "
                    "--codepage %s, or check without --codepage",
                    report.font_page->name, given.code_page->name, report.font_page->name, given.code_page->name)});
}

struct StateRelease {
  void operator()(overlay::OverlayState* s) const { overlay::OverlayDestroy(s); }
};

CheckResult OutOfMemory(const std::string& path, FileReport* report) {
  *report = FileReport{};
  report->path = path;
  report->error = path + ": not enough memory to check it";
  return kOutOfMemory;
}

}  // namespace

void* (*g_allocate_destination)(size_t bytes) = AllocateZeroed;

const char* FindingKindName(FindingKind kind) { return kFindingKindNames[kind]; }

void CueTableRelease::operator()(overlay::CueTable* table) const { overlay::FreeCueTable(table); }

std::string Quote(const std::string& bytes, const CodePage* page) {
  std::string shown = bytes.size() > kQuoteBytes ? bytes.substr(0, kQuoteBytes) : bytes;
  return "\"" + DecodeText(shown, page, true) + (bytes.size() > kQuoteBytes ? "...\"" : "\"");
}

const char* PageName(const CodePage* page) { return page ? page->name : "ISO 8859-1"; }

std::vector<std::string> WrappedLines(const FileReport& report, const CueReport& cue) {
  const uint8_t chars_per_line = static_cast<uint8_t>(report.chars_per_line);
  std::vector<char> buffers(overlay::kLineCount * (size_t(chars_per_line) + 1));
  char* lines[overlay::kLineCount];
  for (uint32_t l = 0; l < overlay::kLineCount; ++l) lines[l] = &buffers[l * (size_t(chars_per_line) + 1)];
  overlay::WrapText(cue.text, chars_per_line, lines);
  std::vector<std::string> result;
  for (char* line : lines) {
    if (line[0] == '\0') break;
    result.push_back(line);
  }
  return result;
}

CheckResult CheckFile(const SubcheckOptions& given, const std::string& path, overlay::OverlayState& s,
                      FileReport* report) {
  *report = FileReport{};
  report->path = path;
  PieceScan scan = {1, {}, {}};
  std::vector<Finding> findings;
  // Without --codepage the text is read in the page the font was made for.
  report->font_page = FontCodePage(*given.io, overlay::OverlayFontPath(s));
  SubcheckOptions options = given;
  if (!options.code_page) options.code_page = report->font_page;
  CheckFontCodePage(given, *report, &findings);
  // Text that only looks saved in another page has the file-wide finding
  // that says so, not one per cue.
  report->text_page = options.code_page;
  CheckResult result = ReadFile(options, path, &scan, report, &findings);
  if (result == kChecked) result = OpenOverlay(options, path, scan.cue_lines.size(), s, report);
  if (result != kChecked) {
    overlay::OverlayClose(s);
    return result;
  }
  if (options.cue_lines && options.cue_lines->size() == scan.cue_lines.size()) scan.cue_lines = *options.cue_lines;
  ListCues(*overlay::OverlayCues(s), scan.cue_lines, report);
  std::vector<StartEntry> starts = IndexStartFrames(overlay::OverlayCues(s));
  std::vector<Activation> activations;
  result = PlayOnDestination(options, starts, s, report, &activations);
  if (result != kChecked) {
    overlay::OverlayClose(s);
    return result;
  }
  CopyLayout(options, *overlay::ViewOverlay(s).layout, report);
  report->fps = options.timing.fps > 0 ? options.timing.fps : FrameRateLineOf(*report);
  // A cue after the movie's last frame is never reached: that is its one
  // reason for never being shown.
  for (CueReport& cue : report->cues) {
    if (!StartsAfterMovieEnd(cue.start_frame, options.movie.frames)) continue;
    cue.after_movie_end = true;
    cue.shown = false;
  }

  CheckGeometryFindings(options, *report, &findings);
  CheckMovieBand(options, report, &findings);
  CheckSomethingToShow(*report, scan.findings, &findings);
  findings.insert(findings.end(), scan.findings.begin(), scan.findings.end());
  const LineMeasure measure = MakeLineMeasure(s);
  std::vector<Finding> schedule;
  for (const CueReport& cue : report->cues) {
    schedule.clear();
    CheckSchedule(report->cues, activations, starts, cue, report->fps, &schedule);
    for (Finding& finding : schedule)
      if (!cue.after_movie_end || !IsNeverShown(finding.kind)) findings.push_back(std::move(finding));
    if (cue.after_movie_end) {
      findings.push_back({kFindingCueAfterMovieEnd, cue.line, cue.index,
                          AfterMovieEndMessage(cue.index, cue.start_frame, options.movie.frames, report->fps)});
    }
    CheckCueText(options, *report, measure, cue, &findings);
  }
  // Before the timing: a cue the software never started is timed by nobody.
  CheckProbePlay(options, activations, report, &findings);
  CheckTimings(options, report, &findings);
  // The table stays with the report, whose cues point at its texts.
  report->table.reset(overlay::OverlayTakeCues(s));
  overlay::OverlayClose(s);

  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  report->findings = std::move(findings);
  return kChecked;
}

CheckResult CheckFileAsAtLoad(const SubcheckOptions& options, const std::string& path, FileReport* report) {
  // A state as the overlay's is at load, nothing open and no display width
  // yet, so that no file's check depends on the one before.
  std::unique_ptr<overlay::OverlayState, StateRelease> s(overlay::OverlayCreate());
  if (!s) return OutOfMemory(path, report);
  if (!overlay::OverlaySetFontPath(*s, options.font_path.c_str())) {
    *report = FileReport{};
    report->path = path;
    report->error = options.font_path + ": the path is too long for the overlay's font path";
    return kFontUnusable;
  }
  // An allocation that fails anywhere in it ends this file's check with one
  // line, as a file that can't be read does.
  try {
    return CheckFile(options, path, *s, report);
  } catch (const std::bad_alloc&) {
    overlay::OverlayClose(*s);
    return OutOfMemory(path, report);
  }
}

SubcheckOptions DefaultSubcheckOptions() {
  SubcheckOptions options{};
  options.height = kDefaultHeight;
  options.pitch = kDefaultBytesPerPixel * overlay::DisplayWidthForHeight(kDefaultHeight, 0);
  options.timing = TimingLimits{0, kDefaultMaxCps, kDefaultMinDuration, kDefaultMaxDuration};
  options.io = &PlatformFileIo();
  return options;
}

std::string FindingCountsText(const std::vector<EngineFinding>& findings) {
  std::string text;
  for (int kind = 0; kind < kFindingKindCount; ++kind) {
    const char* name = FindingKindName(static_cast<FindingKind>(kind));
    size_t count = 0;
    for (const EngineFinding& finding : findings) count += strcmp(finding.kind, name) == 0;
    if (count) text += StringFormat("%s%u %s", text.empty() ? "" : ", ", unsigned(count), name);
  }
  return text;
}

std::string DefaultFontPath() {
  std::unique_ptr<overlay::OverlayState, StateRelease> loaded(overlay::OverlayCreate());
  if (!loaded) return std::string();
  overlay::OverlayAttach(*loaded);
  // The overlay's path is in the platform's narrow names; the tools' are UTF-8.
  return PlatformNarrowNameToUtf8(overlay::OverlayFontPath(*loaded));
}

bool CheckSubtitleFile(const SubtitleCheck& check, SubtitleCheckResult* result, std::string* error) {
  SubcheckOptions options = DefaultSubcheckOptions();
  options.io = check.io;
  options.font_path = check.font_path;
  options.code_page = check.code_page;
  options.timing.fps = check.fps > 0 ? check.fps : check.movie.fps;
  options.height = check.geometry.height;
  options.pitch = check.geometry.pitch;
  options.width = check.geometry.width;
  options.bits = check.geometry.bits;
  options.buffer_given = check.geometry.buffer_given;
  options.at_given = check.geometry.at_given;
  options.movie = check.movie;
  options.cue_lines = &check.cue_lines;
  options.probe = check.probe;
  options.probe_path = check.probe_path;
  FileReport report;
  if (CheckFileAsAtLoad(options, check.path, &report) != kChecked) {
    *error = report.error;
    return false;
  }
  *result = SubtitleCheckResult{};
  result->findings.reserve(report.findings.size());
  for (Finding& finding : report.findings)
    result->findings.push_back({FindingKindName(finding.kind), finding.line, finding.cue, std::move(finding.message)});
  result->cues.reserve(report.cues.size());
  for (const CueReport& cue : report.cues) {
    result->cues.push_back(
        {cue.index, cue.line, cue.start_frame, cue.shown, cue.last_frame, cue.to_movie_end, cue.hidden_by_movie});
    result->shown_cues += cue.shown && !cue.hidden_by_movie;
  }
  for (const Finding& finding : report.findings)
    if (finding.kind == kFindingNothingDrawn) result->shown_cues = 0;
  return true;
}

}  // namespace zamo::subcheck
