// The report as text and as JSON.
//
// The text report lists each kind of finding's first instances in full and
// counts the rest, so that one warning repeated hundreds of times doesn't
// drown the others; the JSON report always holds every instance.
#include <string>
#include <vector>

#include "subcheck_internal.h"
#include "tools/common/cli/json.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"
#include "tools/common/text/utf8.h"

namespace zamo::subcheck {

namespace {

// The instances of one kind the text report lists before it counts the rest.
const size_t kListedPerKind = 3;
// The report goes to its sink in pieces of about this many bytes.
const size_t kReportWriteBytes = 65536;

std::string Quoted(const std::string& bytes, const CodePage* page) {
  return "\"" + DecodeText(bytes, page, true) + "\"";
}

// A name the platform gave, as a JSON string.
std::string JsonName(const std::string& name) { return JsonString(NameAsUtf8(name)); }

std::string JsonText(const std::string& bytes, const CodePage* page) {
  return JsonString(DecodeText(bytes, page, false));
}

// Takes unsigned values, and a negative frame passed here would wrap: -1 would print as
// 18446744073709551615. Start and end frames can be negative in a cue table, so they go through
// Signed instead.
std::string Number(uint64_t value) { return std::to_string(value); }
std::string Signed(int64_t value) { return std::to_string(value); }

const char* CodePageLabel(const CodePage* page) { return page ? page->name : "iso-8859-1"; }

// Parts that aren't known are left out of the header: a null text_page, an fps of 0, an empty
// movie path and a frame count of 0 each drop their phrase, so a missing phrase means unknown
// rather than zero.
std::string FileHeader(const SubcheckOptions& options, const FileReport& report) {
  std::string out = StringFormat(
      "%s: %u %s at %u rows (%u x %u pixels, %u bits, pitch %u), %u characters per line, font %s", report.path.c_str(),
      unsigned(report.cues.size()), report.cues.size() == 1 ? "cue" : "cues", report.height, report.width,
      report.height, report.bits_per_pixel, report.pitch, report.chars_per_line, options.font_path.c_str());
  if (report.text_page) out += std::string(", text in ") + report.text_page->name;
  if (report.fps > 0) out += StringFormat(", %g fps", report.fps);
  if (!options.movie.path.empty()) {
    out += StringFormat(", movie %s (%ux%u at %d,%d", NameAsUtf8(options.movie.path).c_str(), options.movie.width,
                        options.movie.height, options.movie.x, options.movie.y);
    if (options.movie.frames)
      out += StringFormat(", %llu frames", static_cast<unsigned long long>(options.movie.frames));
    out += ")";
  }
  return out + "\n";
}

std::string CueLine(const FileReport& report, const CueReport& cue) {
  std::string out =
      "cue " + Number(cue.index) + " (line " + Number(cue.line) + "): " + ShownFrames(cue, report.fps) + ":";
  if (cue.shown && cue.hidden_by_movie) out += " hidden by the movie:";
  std::vector<std::string> lines = WrappedLines(report, cue);
  // With nothing to quote, the line still says why: a text that is empty or all spaces gives "no
  // text", and a text with other characters that still wraps to nothing gives "no line drawn".
  if (lines.empty())
    out += std::string(cue.text).find_first_not_of(' ') == std::string::npos ? " no text" : " no line drawn";
  for (const std::string& line : lines) out += " " + Quoted(line, report.text_page);
  return out + "\n";
}

std::string WarningLine(const FileReport& report, const Finding& finding) {
  std::string out = report.path;
  if (finding.line) out += ":" + Number(finding.line);
  return out + ": warning: " + finding.message + "\n";
}

// The findings, each kind's first instances in full, the rest of a kind
// counted on one line after its last one listed. `counts` has each kind's
// number of findings.
void EmitWarningLines(const SubcheckOptions& options, const FileReport& report, const size_t counts[],
                      ReportWriter* out) {
  // Indexed by the kind's enumeration value, like `counts`, so every kind must stay below
  // kFindingKindCount. With five findings of one kind and no --all, three are printed, the third
  // is followed by "... and 2 more like it" because counts is 5, and the last two are skipped.
  // Kinds may be interleaved, since each has its own tally.
  size_t listed[kFindingKindCount] = {};
  for (const Finding& finding : report.findings) {
    size_t& n = listed[finding.kind];
    if (!options.all && n >= kListedPerKind) continue;
    Emit(out, WarningLine(report, finding));
    ++n;
    if (!options.all && n == kListedPerKind && counts[finding.kind] > kListedPerKind) {
      Emit(out, StringFormat("%s: ... and %u more like it\n", report.path.c_str(),
                             unsigned(counts[finding.kind] - kListedPerKind)));
    }
  }
}

// The closing line: how many warnings, of which kinds.
std::string ClosingLine(const FileReport& report, const size_t counts[]) {
  // `counts` must come from the same findings, or the total and the kinds in brackets disagree.
  // Kinds appear in enumeration order, not in the order found, and those with no finding are left
  // out.
  if (report.findings.empty()) return report.path + ": no warnings\n";
  std::string kinds;
  for (int kind = 0; kind < kFindingKindCount; ++kind) {
    if (counts[kind] == 0) continue;
    kinds += StringFormat("%s%u %s", kinds.empty() ? "" : ", ", unsigned(counts[kind]),
                          FindingKindName(static_cast<FindingKind>(kind)));
  }
  return StringFormat("%s: %u warning%s (%s)\n", report.path.c_str(), unsigned(report.findings.size()),
                      report.findings.size() == 1 ? "" : "s", kinds.c_str());
}

std::string JsonCue(const FileReport& report, const CueReport& cue) {
  const CodePage* page = report.text_page;
  std::string out = "{\"index\": " + Number(cue.index) + ", \"line\": " + Number(cue.line) +
                    ", \"start_frame\": " + Signed(cue.start_frame) + ", \"end_frame\": " + Signed(cue.end_frame) +
                    ", \"shown\": " + (cue.shown ? "true" : "false");
  // These fields describe the time on screen, so a cue that isn't shown lacks them entirely.
  // Readers of the JSON must test "shown" before they look for them.
  if (cue.shown) {
    out += ", \"first_frame\": " + Signed(cue.start_frame) + ", \"last_frame\": " + Number(cue.last_frame) +
           ", \"to_movie_end\": " + (cue.to_movie_end ? "true" : "false");
    // When it comes on the screen and leaves it, in seconds.
    if (report.fps > 0 && !cue.to_movie_end) {
      // Frame 1 begins at time 0, hence the subtraction for the start, while the last frame is
      // still on the screen until its own end. At 25 fps, frames 26 to 50 give 25 / 25 = 1 and 50
      // / 25 = 2 seconds.
      out += StringFormat(", \"start_seconds\": %.6g, \"end_seconds\": %.6g", (cue.start_frame - 1) / report.fps,
                          cue.last_frame / report.fps);
    }
    out += std::string(", \"hidden_by_movie\": ") + (cue.hidden_by_movie ? "true" : "false");
  }
  out += ", \"text\": " + JsonText(cue.text, page) + ", \"lines\": [";
  std::vector<std::string> lines = WrappedLines(report, cue);
  for (size_t l = 0; l < lines.size(); ++l) out += (l ? ", " : "") + JsonText(lines[l], page);
  return out + "]}";
}

// Line and cue numbers count from 1, so 0 stands for "none" in a finding and becomes null here,
// which keeps a reader from taking it for a real position.
std::string JsonFinding(const Finding& finding) {
  return std::string("{\"kind\": ") + JsonString(FindingKindName(finding.kind)) +
         ", \"line\": " + (finding.line ? Number(finding.line) : std::string("null")) +
         ", \"cue\": " + (finding.cue ? Number(finding.cue) : std::string("null")) +
         ", \"message\": " + JsonString(finding.message) + "}";
}

}  // namespace

// Collects text until the threshold is reached, then hands over all of it at once, so a piece can
// be larger than kReportWriteBytes. Whatever stays below the threshold waits in `pending`, which
// is why a run has to end with FlushReport.
void Emit(ReportWriter* writer, const std::string& text) {
  writer->pending += text;
  if (writer->pending.size() >= kReportWriteBytes) FlushReport(writer);
}

// A failure is kept for good: later pieces are dropped without calling the sink, so the report
// can't go on after a gap. `pending` is cleared even then, which keeps memory bounded, and the
// result covers every write so far. An empty buffer makes no call to the sink.
bool FlushReport(ReportWriter* writer) {
  if (!writer->pending.empty() && !writer->failed &&
      !writer->sink.write(writer->sink.context, writer->pending.data(), writer->pending.size()))
    writer->failed = true;
  writer->pending.clear();
  return !writer->failed;
}

// The caller puts the separator between file objects and the tail after the last one;
// FormatJsonFile writes just the object itself.
const char kJsonHead[] = "{\"files\": [\n  ";
const char kJsonSeparator[] = ",\n  ";
const char kJsonTail[] = "\n]}\n";

void FormatText(const SubcheckOptions& options, const FileReport& report, ReportWriter* out) {
  Emit(out, FileHeader(options, report));
  for (const CueReport& cue : report.cues) Emit(out, CueLine(report, cue));
  for (const std::string& note : report.notes) Emit(out, report.path + ": note: " + note + "\n");
  // The counting must be finished before any warning is printed, because the "more like it" line
  // comes right after the last listed instance, ahead of the findings it counts.
  size_t counts[kFindingKindCount] = {};
  for (const Finding& finding : report.findings) ++counts[finding.kind];
  EmitWarningLines(options, report, counts, out);
  Emit(out, ClosingLine(report, counts));
}

void FormatJsonFile(const SubcheckOptions& options, const FileReport& r, ReportWriter* out) {
  Emit(out, "{\"file\": " + JsonName(r.path));
  // A file that could not be checked has no geometry or cues worth giving, so its object closes
  // here with the file and the error alone.
  if (!r.error.empty()) {
    Emit(out, ", \"error\": " + JsonName(r.error) + "}");
    return;
  }
  Emit(out, ", \"font\": " + JsonName(options.font_path));
  Emit(out, ", \"code_page\": " + JsonString(CodePageLabel(r.text_page)));
  Emit(out, ", \"height\": " + Number(r.height) + ", \"pitch\": " + Number(r.pitch) +
                ", \"width\": " + Number(r.width) + ", \"bits_per_pixel\": " + Number(r.bits_per_pixel) +
                ", \"display_width\": " + Number(r.display_width) +
                ", \"font_pixel_size\": " + Number(r.font_pixel_size) + ", \"line_gap\": " + Number(r.line_gap) +
                ", \"chars_per_line\": " + Number(r.chars_per_line));
  Emit(out, ", \"fps\": " + (r.fps > 0 ? StringFormat("%g", r.fps) : std::string("null")));
  Emit(out, ",\n   \"cues\": [");
  // The separator goes before each element but the first, so an empty list stays a valid "[]".
  // Each cue is emitted on its own, which lets a long report leave in pieces.
  for (size_t c = 0; c < r.cues.size(); ++c) Emit(out, (c ? ",\n    " : "\n    ") + JsonCue(r, r.cues[c]));
  Emit(out, "],\n   \"notes\": [");
  for (size_t n = 0; n < r.notes.size(); ++n) Emit(out, (n ? ", " : "") + JsonString(r.notes[n]));
  Emit(out, "],\n   \"warnings\": [");
  for (size_t w = 0; w < r.findings.size(); ++w) Emit(out, (w ? ",\n    " : "\n    ") + JsonFinding(r.findings[w]));
  Emit(out, "]}");
}

}  // namespace zamo::subcheck
