// subconv's stages: decode, read, schedule, write (see subconv.h).
#include "subconv.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli.h"
#include "output_file.h"
#include "read_file.h"
#include "string_format.h"
#include "utf8.h"

namespace {

const uint32_t kQuestionMark = '?';
const int64_t kMaxFrame = INT32_MAX;          // the overlay's frames are signed 32-bit
const int64_t kMaxFrameRate = 1000;           // frames per second
const int kMaxRateDecimals = 6;
const int64_t kMillisecondsPerSecond = 1000;
const size_t kMaxHourDigits = 3;
const size_t kMaxDenominatorDigits = 6;

// One line of the decoded input, with its number in the file (from 1).
struct SourceLine {
  uint32_t number;
  std::u32string text;
};

// A cue on its way to the output; text already in the output code page.
struct WorkCue {
  int64_t start, end;
  std::string text;
  uint32_t line;  // where the cue begins in the input
};

struct Work {
  const ConvertOptions& options;
  std::string& report;
  bool lost;  // something was dropped or replaced
};

void Note(Work& w, uint32_t line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Note(Work& w, uint32_t line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (line) w.report += StringFormat("line %u: ", line);
  w.report += StringFormatList(format, args);
  w.report += '\n';
  va_end(args);
}

// floor(a / b) for b > 0.
int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// floor(value x multiplier / divisor + 1/2) for multiplier, divisor > 0, or
// INT64_MAX when the products would not fit in 64 bits.
int64_t MultiplyDivideRounded(int64_t value, int64_t multiplier, int64_t divisor) {
  const int64_t limit = INT64_MAX / 4;
  if (divisor > limit / 2 || (value > 0 ? value : -value) > limit / multiplier) return INT64_MAX;
  return FloorDivide(2 * value * multiplier + divisor, 2 * divisor);
}

// "25", "23.976" or "30000/1001", as the rate would be written.
std::string RateText(FrameRate rate) {
  char text[64];
  int decimals = 0;
  int64_t power = 1;
  while (power < rate.denominator && decimals < 18) power *= 10, ++decimals;
  if (rate.numerator % rate.denominator == 0) {
    snprintf(text, sizeof text, "%lld", static_cast<long long>(rate.numerator / rate.denominator));
  } else if (power == rate.denominator) {
    snprintf(text, sizeof text, "%lld.%0*lld", static_cast<long long>(rate.numerator / power), decimals,
             static_cast<long long>(rate.numerator % power));
    // Trailing zeros of the fraction say nothing.
    for (size_t end = strlen(text); text[end - 1] == '0'; --end) text[end - 1] = '\0';
  } else {
    snprintf(text, sizeof text, "%lld/%lld", static_cast<long long>(rate.numerator),
             static_cast<long long>(rate.denominator));
  }
  return text;
}

bool SameRate(FrameRate a, FrameRate b) { return a.numerator * b.denominator == b.numerator * a.denominator; }

// --- 1. decode -------------------------------------------------------------

// The characters of `bytes` when it is valid UTF-8; false otherwise.
bool DecodeUtf8(const std::string& bytes, std::u32string& text) {
  text.clear();
  for (size_t i = 0; i < bytes.size();) {
    char32_t c;
    const size_t length = DecodeUtf8At(bytes, i, &c);
    if (length == 0) return false;
    text += c;
    i += length;
  }
  return true;
}

const char32_t kUndecodable = 0xFFFFFFFF;  // a byte that its code page leaves undefined

std::vector<SourceLine> Decode(const std::string& input, Work& w) {
  std::string bytes = input;
  static const char kBom[] = "\xEF\xBB\xBF";
  if (bytes.compare(0, 3, kBom) == 0) {
    bytes.erase(0, 3);
    Note(w, 1, "byte-order mark dropped");
  }
  std::u32string text;
  if (DecodeUtf8(bytes, text)) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
    if (!ascii) Note(w, 0, "text read as UTF-8");
  } else {
    Note(w, 0, "text is not UTF-8; read as %s", w.options.input_page->name);
    text.clear();
    for (unsigned char byte : bytes) {
      const uint16_t c = w.options.input_page->to_unicode[byte];
      text += c == kNoCharacter ? kUndecodable : char32_t(c);
    }
  }
  std::vector<SourceLine> lines;
  uint32_t number = 1;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(U'\n', begin);
    if (end == std::u32string::npos) end = text.size();
    std::u32string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == U'\r') line.pop_back();
    lines.push_back({number++, line});
    begin = end + 1;
  }
  return lines;
}

// --- 2. read ---------------------------------------------------------------

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

bool IsBlankLine(const std::u32string& line) { return std::all_of(line.begin(), line.end(), IsBlank); }

// For the report, which is UTF-8 whatever the files are in.
std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c == kUndecodable ? 0xFFFD : c);
  return out;
}

// Removes every tag that `is_tag_at` finds (it gives the tag's length at a
// position, 0 for none) and reports each.
template <typename TagFinder>
std::u32string RemoveTags(const std::u32string& text, uint32_t line, Work& w, TagFinder is_tag_at) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = is_tag_at(text, i);
    if (length) {
      Note(w, line, "tag %s removed", Utf8(text.substr(i, length)).c_str());
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

bool StartsWithIgnoringCase(const std::u32string& text, size_t at, const char* word) {
  for (size_t k = 0; word[k]; ++k) {
    if (at + k >= text.size() || Lower(text[at + k]) != char32_t(word[k])) return false;
  }
  return true;
}

// SubRip's <i>, <b>, <u> and <font ...>, opening or closing.
size_t SubripTagAt(const std::u32string& text, size_t at) {
  if (text[at] != U'<') return 0;
  const size_t close = text.find(U'>', at);
  if (close == std::u32string::npos) return 0;
  const size_t length = close - at + 1;
  for (const char* tag : {"<i>", "</i>", "<b>", "</b>", "<u>", "</u>", "</font>"}) {
    if (strlen(tag) == length && StartsWithIgnoringCase(text, at, tag)) return length;
  }
  if (StartsWithIgnoringCase(text, at, "<font") && (IsBlank(text[at + 5]) || text[at + 5] == U'>')) return length;
  return 0;
}

// The frame-based files' style tags: "{", one of y c f s p o h in either
// case, ":", anything but "}", "}".
size_t FrameTagAt(const std::u32string& text, size_t at) {
  if (text[at] != U'{' || at + 2 >= text.size() || text[at + 2] != U':') return 0;
  const char32_t letter = Lower(text[at + 1]);
  if (letter == 0 || letter > 0x7F || !strchr("ycfspoh", static_cast<int>(letter))) return 0;
  const size_t close = text.find(U'}', at);
  return close == std::u32string::npos ? 0 : close - at + 1;
}

// Encodes one text line in the output code page; a character that it lacks
// becomes "?" and is reported.
std::string Encode(const std::u32string& text, uint32_t line, Work& w) {
  std::string out;
  for (char32_t c : text) {
    if (c == U'\t') c = U' ';
    if (c == kUndecodable) {
      Note(w, line, "a byte that %s leaves undefined written as ?", w.options.input_page->name);
      w.lost = true;
      out += static_cast<char>(kQuestionMark);
      continue;
    }
    const int byte = IsControlCharacter(c) ? -1 : EncodeInCodePage(*w.options.output_page, c);
    if (byte < 0) {
      Note(w, line, "U+%04X is not in %s; written as ?", static_cast<unsigned>(c), w.options.output_page->name);
      w.lost = true;
      out += static_cast<char>(kQuestionMark);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

// Runs of spaces become one; none at either end. The overlay wraps at spaces
// by itself, so spacing carries nothing.
std::string CollapseSpaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Reads an unsigned decimal number at `at`; false when none is there.
bool ReadNumber(const std::u32string& text, size_t& at, int64_t& value, size_t max_digits = 12) {
  size_t digits = 0;
  value = 0;
  while (at < text.size() && text[at] >= U'0' && text[at] <= U'9' && digits < max_digits) {
    value = value * 10 + (text[at++] - U'0');
    ++digits;
  }
  return digits > 0;
}

// "H:MM:SS,mmm" (also "." before the milliseconds, which take 1 to 3 digits)
// in milliseconds.
bool ReadSubripTime(const std::u32string& text, size_t& at, int64_t& milliseconds) {
  int64_t hours, minutes, seconds, fraction;
  if (!ReadNumber(text, at, hours, kMaxHourDigits) || at >= text.size() || text[at++] != U':') return false;
  if (!ReadNumber(text, at, minutes, 2) || at >= text.size() || text[at++] != U':') return false;
  if (!ReadNumber(text, at, seconds, 2) || at >= text.size() || (text[at] != U',' && text[at] != U'.'))
    return false;
  const size_t fraction_start = ++at;
  if (!ReadNumber(text, at, fraction, 3)) return false;
  for (size_t digits = at - fraction_start; digits < 3; ++digits) fraction *= 10;
  milliseconds = ((hours * 60 + minutes) * 60 + seconds) * kMillisecondsPerSecond + fraction;
  return true;
}

// A SubRip timing line "start --> end", anything after the end time ignored.
bool ReadTimingLine(const std::u32string& line, int64_t& start, int64_t& end) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (!ReadSubripTime(line, at, start)) return false;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (line.compare(at, 3, U"-->") != 0) return false;
  at += 3;
  while (at < line.size() && IsBlank(line[at])) ++at;
  return ReadSubripTime(line, at, end);
}

bool IsAllDigits(const std::u32string& line) {
  size_t at = 0, end = line.size();
  while (at < end && IsBlank(line[at])) ++at;
  while (end > at && IsBlank(line[end - 1])) --end;
  if (at == end) return false;
  for (; at < end; ++at) {
    if (line[at] < U'0' || line[at] > U'9') return false;
  }
  return true;
}

bool IsSubrip(const std::vector<SourceLine>& lines) {
  int64_t start, end;
  for (const SourceLine& l : lines) {
    if (ReadTimingLine(l.text, start, end)) return true;
  }
  return false;
}

// SubRip: a timing line, then text lines up to a blank line. A number line
// right before a timing line is the cue's index.
std::vector<WorkCue> ReadSubrip(const std::vector<SourceLine>& lines, Work& w) {
  std::vector<WorkCue> cues;
  const FrameRate fps = w.options.fps;
  Note(w, 0, "times become frames at %s fps", RateText(fps).c_str());
  for (size_t i = 0; i < lines.size(); ++i) {
    int64_t start_ms, end_ms;
    if (!ReadTimingLine(lines[i].text, start_ms, end_ms)) {
      if (IsBlankLine(lines[i].text)) continue;
      int64_t ignored;
      if (IsAllDigits(lines[i].text) && i + 1 < lines.size() && ReadTimingLine(lines[i + 1].text, ignored, ignored))
        continue;
      Note(w, lines[i].number, "not part of a cue; passed over");
      w.lost = true;
      continue;
    }
    WorkCue cue{FrameForTime(start_ms, fps), FrameForTime(end_ms, fps), std::string(), lines[i].number};
    std::string text;
    for (; i + 1 < lines.size() && !IsBlankLine(lines[i + 1].text); ++i) {
      const SourceLine& l = lines[i + 1];
      // A cue without its blank line after it: the next timing line, or the
      // index line before it, begins the next cue.
      int64_t a, b;
      if (ReadTimingLine(l.text, a, b)) break;
      if (IsAllDigits(l.text) && i + 2 < lines.size() && ReadTimingLine(lines[i + 2].text, a, b)) break;
      if (!text.empty()) text += ' ';
      text += Encode(RemoveTags(l.text, l.number, w, SubripTagAt), l.number, w);
    }
    cue.text = CollapseSpaces(text);
    cues.push_back(cue);
  }
  return cues;
}

// "{start}{end}" at the line's start, each number with an optional sign and
// blanks around it; `text_at` is where the text begins.
bool ReadFrames(const std::u32string& line, size_t at, int64_t& start, int64_t& end, size_t& text_at) {
  int64_t* numbers[2] = {&start, &end};
  for (int64_t* number : numbers) {
    if (at >= line.size() || line[at++] != U'{') return false;
    while (at < line.size() && IsBlank(line[at])) ++at;
    bool negative = false;
    if (at < line.size() && (line[at] == U'-' || line[at] == U'+')) negative = line[at++] == U'-';
    if (!ReadNumber(line, at, *number, 11)) return false;
    if (negative) *number = -*number;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size() || line[at++] != U'}') return false;
  }
  text_at = at;
  return true;
}

std::vector<WorkCue> ReadFrameBased(const std::vector<SourceLine>& lines, Work& w) {
  std::vector<WorkCue> cues;
  FrameRate file_rate{0, 0};
  bool first_cue_line = true;
  uint32_t rate_line = 0;
  for (const SourceLine& l : lines) {
    if (IsBlankLine(l.text)) continue;
    size_t at = 0;
    while (IsBlank(l.text[at])) ++at;
    if (l.text[at] != U'{') {
      Note(w, l.number, "not a cue line; passed over");
      w.lost = true;
      continue;
    }
    if (at) Note(w, l.number, "blanks before the cue removed");
    int64_t start, end;
    size_t text_at;
    if (!ReadFrames(l.text, at, start, end, text_at) || start > kMaxFrame || end > kMaxFrame ||
        end < -kMaxFrame) {
      Note(w, l.number, "no {start}{end} frames; line dropped");
      w.lost = true;
      continue;
    }
    std::u32string text = l.text.substr(text_at);
    if (first_cue_line) {
      first_cue_line = false;
      std::u32string trimmed = text;
      while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.pop_back();
      FrameRate rate;
      if (start == 1 && ParseFrameRate(Utf8(trimmed), rate)) {
        file_rate = rate;
        rate_line = l.number;
        Note(w, l.number, "frame-rate line (%s fps) dropped", RateText(rate).c_str());
        continue;
      }
    }
    text = RemoveTags(text, l.number, w, FrameTagAt);
    if (text.find(U'|') != std::u32string::npos) {
      std::replace(text.begin(), text.end(), U'|', U' ');
      Note(w, l.number, "| became a space");
    }
    cues.push_back({start, end, CollapseSpaces(Encode(text, l.number, w)), l.number});
  }

  const FrameRate fps = w.options.fps;
  if (fps.denominator && !file_rate.denominator) {
    Note(w, 0, "--fps %s: the file gives no frame rate to re-time from; frames kept", RateText(fps).c_str());
  } else if (fps.denominator && !SameRate(fps, file_rate)) {
    Note(w, rate_line, "frames re-timed from %s to %s fps", RateText(file_rate).c_str(), RateText(fps).c_str());
    for (WorkCue& cue : cues) {
      // Frames at 0 or below are dropped later, with their own numbers.
      if (cue.start <= 0) continue;
      cue.start = RetimeFrame(cue.start, file_rate, fps);
      cue.end = RetimeFrame(cue.end, file_rate, fps);
    }
  }
  return cues;
}

// --- 3. schedule -------------------------------------------------------------

std::vector<WorkCue> Schedule(std::vector<WorkCue> cues, Work& w) {
  std::vector<WorkCue> kept;
  for (WorkCue cue : cues) {
    if (cue.start <= 0) {
      Note(w, cue.line, "cue at frame %lld dropped: the overlay's frames begin at 1",
           static_cast<long long>(cue.start));
      w.lost = true;
    } else if (cue.start > kMaxFrame) {
      Note(w, cue.line, "cue dropped: it starts beyond frame %lld", static_cast<long long>(kMaxFrame));
      w.lost = true;
    } else {
      if (cue.end > kMaxFrame) {
        Note(w, cue.line, "ends on frame %lld, the overlay's last", static_cast<long long>(kMaxFrame));
        cue.end = kMaxFrame;
      }
      kept.push_back(cue);
    }
  }

  // In file order: a cue that starts before one above it moves ahead of it.
  const WorkCue* latest = nullptr;  // the latest-starting cue above
  for (const WorkCue& cue : kept) {
    if (latest && cue.start < latest->start) {
      Note(w, cue.line, "starts before the cue of line %u; moved ahead of it", latest->line);
    } else {
      latest = &cue;
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [](const WorkCue& a, const WorkCue& b) { return a.start < b.start; });

  // The overlay finds only the first cue of a start frame.
  std::vector<WorkCue> merged;
  for (const WorkCue& cue : kept) {
    if (!merged.empty() && merged.back().start == cue.start) {
      WorkCue& into = merged.back();
      Note(w, cue.line, "starts on frame %lld like the cue of line %u; joined to it",
           static_cast<long long>(cue.start), into.line);
      if (!cue.text.empty()) into.text += (into.text.empty() ? "" : " ") + cue.text;
      into.end = std::max(into.end, cue.end);
    } else {
      merged.push_back(cue);
    }
  }

  // While a cue shows, the overlay looks for no other; ending it where the
  // next starts lets that one be found.
  for (size_t i = 0; i + 1 < merged.size(); ++i) {
    if (merged[i].end > merged[i + 1].start) {
      Note(w, merged[i].line, "ends on frame %lld, where the cue of line %u starts (was %lld)",
           static_cast<long long>(merged[i + 1].start), merged[i + 1].line,
           static_cast<long long>(merged[i].end));
      merged[i].end = merged[i + 1].start;
    }
  }
  return merged;
}

// --- 4. write ----------------------------------------------------------------

std::string Write(const std::vector<WorkCue>& cues) {
  std::string out;
  for (const WorkCue& cue : cues) {
    char frames[48];
    snprintf(frames, sizeof frames, "{%lld}{%lld}", static_cast<long long>(cue.start),
             static_cast<long long>(cue.end));
    out += frames;
    out += cue.text;
    out += '\n';
  }
  return out;
}

void AddLine(std::string& messages, const std::string& line) { messages += line + "\n"; }

}  // namespace

bool ParseFrameRate(const std::string& text, FrameRate& rate) {
  const char* p = text.c_str();
  int64_t whole = 0, denominator = 1;
  size_t digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 7; ++p, ++digits) whole = whole * 10 + (*p - '0');
  if (!digits) return false;
  if (*p == '.') {
    ++p;
    int decimals = 0;
    for (; *p >= '0' && *p <= '9' && decimals < kMaxRateDecimals; ++p, ++decimals) {
      whole = whole * 10 + (*p - '0');
      denominator *= 10;
    }
    if (!decimals) return false;
  } else if (*p == '/') {
    ++p;
    denominator = 0;
    digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < kMaxDenominatorDigits; ++p, ++digits)
      denominator = denominator * 10 + (*p - '0');
    if (!digits) return false;
  }
  if (*p || whole == 0 || denominator == 0 || whole > kMaxFrameRate * denominator) return false;
  rate = {whole, denominator};
  return true;
}

int64_t FrameForTime(int64_t milliseconds, FrameRate rate) {
  const int64_t frames = MultiplyDivideRounded(milliseconds, rate.numerator, kMillisecondsPerSecond * rate.denominator);
  return frames == INT64_MAX ? frames : frames + 1;
}

int64_t RetimeFrame(int64_t frame, FrameRate from, FrameRate to) {
  // Frame f starts at (f - 1) x from.den / from.num seconds; the nearest start
  // at `to` is floor(that x to.num / to.den + 1/2) + 1.
  const int64_t frames =
      MultiplyDivideRounded(frame - 1, from.denominator * to.numerator, from.numerator * to.denominator);
  return frames == INT64_MAX ? frames : frames + 1;
}

ConvertStatus ConvertSubtitles(const std::string& input, const ConvertOptions& options, std::string& output,
                               std::string& report) {
  Work w{options, report, false};
  const std::vector<SourceLine> lines = Decode(input, w);
  std::vector<WorkCue> cues;
  if (IsSubrip(lines)) {
    if (!options.fps.denominator) {
      Note(w, 0, "a SubRip file needs --fps to turn its times into frames");
      return kConvertFailed;
    }
    cues = ReadSubrip(lines, w);
  } else {
    cues = ReadFrameBased(lines, w);
  }
  output += Write(Schedule(cues, w));
  return w.lost ? kConvertedWithLosses : kConverted;
}

int RunSubconv(int argc, const char* const argv[], std::string& out, std::string& err) {
  CLI::App app("Makes an overlay-ready subtitle file OUT from IN: a SubRip (.srt) file, which needs --fps, or a "
               "frame-based {start}{end}text file.",
               "subconv");
  std::string fps_text, output_page_name = "iso-8859-1", input_page_name = "windows-1252", in_path, out_path;
  app.add_option("--fps", fps_text, "the movie's frame rate: 25, 23.976 or 30000/1001");
  app.add_option("--codepage", output_page_name, "the code page OUT is written in (default iso-8859-1)");
  app.add_option("--input-codepage", input_page_name, "how IN is read when it is not UTF-8 (default windows-1252)");
  app.add_option("IN", in_path, "the subtitle file to convert")->required();
  app.add_option("OUT", out_path, "the overlay's subtitle file to write")->required();
  int exit_status = 0;
  if (!ParseCommandLine(app, argc, argv, out, err, exit_status)) return exit_status;

  ConvertOptions options{{0, 0}, FindCodePage(output_page_name.c_str()), FindCodePage(input_page_name.c_str())};
  if (!fps_text.empty() && !ParseFrameRate(fps_text, options.fps)) {
    AddLine(err, "subconv: --fps " + fps_text + " is no frame rate (25, 23.976 or 30000/1001)");
    return kConvertFailed;
  }
  for (const std::string* name : {&output_page_name, &input_page_name}) {
    if (!FindCodePage(name->c_str())) {
      AddLine(err, "subconv: unknown code page " + *name + "; known: " + CodePageNames());
      return kConvertFailed;
    }
  }

  std::string input, error;
  if (!ReadWholeFile(in_path, input, error)) {
    AddLine(err, "subconv: " + error);
    return kConvertFailed;
  }
  std::string output;
  const ConvertStatus status = ConvertSubtitles(input, options, output, err);
  if (status == kConvertFailed) return status;
  if (!WriteOutputFile(out_path, output, {in_path}, error)) {
    AddLine(err, "subconv: " + error);
    return kConvertFailed;
  }
  return status;
}
