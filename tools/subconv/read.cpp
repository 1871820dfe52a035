// Stage 2, read: the format's reader finds the cues; here their times become
// frames and their text loses its markup and is encoded.
#include <string.h>

#include <algorithm>

#include "subconv_internal.h"
#include "tools/common/formats/format_lines.h"

namespace zamo::subconv {
namespace {

// "25", "23.976" or "30000/1001", as the rate would be written.
std::string RateText(FrameRate rate) {
  if (rate.numerator % rate.denominator == 0) return std::to_string(rate.numerator / rate.denominator);
  int64_t power = 1;
  int decimals = 0;
  while (power < rate.denominator && decimals < 18) power *= 10, ++decimals;
  if (power != rate.denominator) return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
  std::string fraction = std::to_string(rate.numerator % power);
  fraction.insert(0, decimals - fraction.size(), '0');
  // Trailing zeros of the fraction say nothing.
  while (fraction.back() == '0') fraction.pop_back();
  return std::to_string(rate.numerator / power) + "." + fraction;
}

bool SameRate(FrameRate a, FrameRate b) { return a.numerator * b.denominator == b.numerator * a.denominator; }

// Runs of blanks become one space; none at either end. The overlay wraps at
// spaces by itself, so spacing carries nothing.
void CollapseSpaces(std::string& text) {
  size_t kept = 0;
  for (char c : text) {
    if (c == ' ' && (kept == 0 || text[kept - 1] == ' ')) continue;
    text[kept++] = c;
  }
  if (kept && text[kept - 1] == ' ') --kept;
  text.resize(kept);
}

bool HasWords(const SourceCue& cue) {
  for (const CueTextLine& line : cue.text) {
    if (!IsBlankLine(line.text)) return true;
  }
  return false;
}

const size_t kTextBlockBytes = 1 << 20;
const size_t kMaxUtf8Bytes = 4;  // of one character
const size_t kCharacterCount = 0x110000;

struct Reading {
  const InputText& decoded;
  const SubtitleFormat& format;
  const ConvertOptions& options;
  Report& report;
  CueList list;
  // The frame-based form: the rate its frames are at, and whether they are re-timed.
  FrameRate source_rate{0, 0};
  uint32_t rate_line = 0;
  bool rate_settled = false;
  bool retime = false;
  std::string clean, encoded;  // one cue's text, kept to spare allocations
  CharactersSeen seen;
  uint64_t broken_cues = 0;  // whose line breaks became spaces
};

// Settles, once, the rate a frame-based file's frames are at and whether they
// are re-timed to --fps: the file's frame-rate line, which comes before its
// cues, else --input-fps.
void SettleRate(Reading& r, const FrameRate* file_rate, uint32_t line) {
  if (r.rate_settled) return;
  r.rate_settled = true;
  const FrameRate given = r.options.input_fps, wanted = r.options.fps;
  if (file_rate) {
    r.source_rate = *file_rate;
    r.rate_line = line;
    Note(r.report, line, "frame-rate line (%s fps) dropped", RateText(*file_rate).c_str());
    if (given.denominator && !SameRate(given, *file_rate))
      Note(r.report, line, "--input-fps %s: the file says %s fps; %s taken", RateText(given).c_str(),
           RateText(*file_rate).c_str(), RateText(*file_rate).c_str());
  } else if (given.denominator) {
    r.source_rate = given;
  }
  if (!wanted.denominator || !r.source_rate.denominator) return;
  if (!SameRate(wanted, r.source_rate)) {
    r.retime = true;
    Note(r.report, r.rate_line, "frames re-timed from %s to %s fps", RateText(r.source_rate).c_str(),
         RateText(wanted).c_str());
  }
}

void Frames(Reading& r, const SourceCue& cue, int64_t& start, int64_t& end) {
  if (!r.format.frame_based) {
    start = FrameForTime(cue.start, r.options.fps);
    end = FrameForTime(cue.end, r.options.fps);
    return;
  }
  SettleRate(r, nullptr, 0);
  start = cue.start, end = cue.end;
  if (!r.retime) return;
  // A start at frame 0 or below keeps its number for the report; it goes to frame 1 either way.
  if (start > 0) start = RetimeFrame(start, r.source_rate, r.options.fps);
  end = RetimeFrame(end, r.source_rate, r.options.fps);
}

void AddCue(Reading& r, const SourceCue& cue) {
  r.encoded.clear();
  bool drawing = false, broken = false;
  for (const CueTextLine& line : cue.text) {
    r.clean.clear();
    if (r.encoded.size() >= kMaxCueTextChars) {
      // Past the limit only the markup is still reported.
      RemoveMarkup(line.text, r.format, line.number, 0, drawing, broken, r.report, r.clean);
      continue;
    }
    RemoveMarkup(line.text, r.format, line.number, kMaxCueTextChars * kMaxUtf8Bytes, drawing, broken, r.report,
                 r.clean);
    if (!r.encoded.empty()) r.encoded += ' ', broken = true;
    Encode(r.clean, r.decoded, *r.options.output_page, line.number, r.seen, r.report, r.encoded);
  }
  if (broken) ++r.broken_cues;
  CollapseSpaces(r.encoded);
  if (r.encoded.size() > kMaxCueTextChars) r.encoded.resize(kMaxCueTextChars);
  if (r.encoded.empty() && HasWords(cue)) {
    Change(r.report, kCueDropped, cue.line, "cue left without text once its markup was removed; dropped");
    return;
  }
  WorkCue work{0, 0, 0, 0, 0, false, cue.line};
  Frames(r, cue, work.start, work.end);
  StoreText(r.list.texts, r.encoded, work);
  r.list.cues.push_back(work);
}

}  // namespace

void StoreText(TextStore& store, const std::string& text, WorkCue& cue) {
  std::vector<std::string>& blocks = store.blocks;
  if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < text.size()) {
    blocks.emplace_back();
    blocks.back().reserve(std::max(kTextBlockBytes, text.size()));
  }
  cue.text_block = static_cast<uint32_t>(blocks.size() - 1);
  cue.text_at = static_cast<uint32_t>(blocks.back().size());
  cue.text_length = static_cast<uint32_t>(text.size());
  blocks.back() += text;
}

std::string_view TextOf(const CueList& list, const WorkCue& cue) {
  return std::string_view(list.texts.blocks[cue.text_block]).substr(cue.text_at, cue.text_length);
}

CueList ReadCues(const InputText& decoded, const SubtitleFormat& format, const ConvertOptions& options,
                 Report& report) {
  Reading r{decoded,
            format,
            options,
            report,
            CueList(),
            {0, 0},
            0,
            false,
            false,
            std::string(),
            std::string(),
            {std::vector<bool>(kCharacterCount), std::u32string(), false, false}};
  if (!format.frame_based) {
    Note(report, 0, "times become frames at %s fps", RateText(options.fps).c_str());
    if (options.input_fps.denominator)
      Note(report, 0, "--input-fps %s: a %s file has times, not frames; not needed",
           RateText(options.input_fps).c_str(), format.name);
  }
  ReadSink sink;
  sink.cue = [&r](const SourceCue& cue) { AddCue(r, cue); };
  sink.note = [&r](uint32_t line, ReadNoteKind kind, const std::string& what) {
    const ChangeKind change = kind == kNoteLinePassedOver  ? kLinePassedOver
                              : kind == kNoteBlanksRemoved ? kBlanksRemoved
                                                           : kLineReadOneWay;
    Change(r.report, change, line, "%s", what.c_str());
  };
  sink.frame_rate = [&r](uint32_t line, FrameRate rate) { SettleRate(r, &rate, line); };
  format.read(decoded.utf8, sink);
  SuggestCodePage(r.seen, *options.output_page, report, options.lost);
  if (r.broken_cues)
    Note(report, 0, "%llu %s line breaks, which became spaces: the overlay wraps each cue to the screen itself",
         static_cast<unsigned long long>(r.broken_cues), r.broken_cues == 1 ? "cue had" : "cues had");
  if (format.frame_based) {
    SettleRate(r, nullptr, 0);
    if (options.fps.denominator && !r.source_rate.denominator)
      Note(report, 0, "--fps %s: the file gives no frame rate to re-time from; frames kept (--input-fps gives it)",
           RateText(options.fps).c_str());
  }
  return std::move(r.list);
}

}  // namespace zamo::subconv
