// subconv's driver: the stages in order (see subconv.h).
#include "subconv.h"

#include <string>

#include "subconv_internal.h"

namespace zamo::subconv {
namespace {

std::string FormatNames() {
  std::string names;
  for (size_t i = 0; i < SubtitleFormatCount(); ++i) names += std::string(i ? ", " : "") + SubtitleFormatAt(i).name;
  return names;
}

// An output without a cue shows nothing: it is no conversion, and the first
// line says what became of the file's lines.
void NoCue(Report& report) {
  std::string what;
  const uint64_t passed_over = report.counts[kLinePassedOver], dropped = report.counts[kCueDropped];
  if (passed_over)
    what += ": " + std::to_string(passed_over) + (passed_over == 1 ? " line" : " lines") + " passed over";
  if (dropped)
    what += (what.empty() ? ": " : ", ") + std::to_string(dropped) + (dropped == 1 ? " cue" : " cues") + " dropped";
  Headline(report, "no cue" + (what.empty() ? std::string(" in the file") : what) + "; nothing written");
  Summarise(report);
}

ConvertStatus ConvertWithReport(std::string& input, const ConvertOptions& options, std::string& output,
                                Report& report) {
  CueList list;
  {
    const InputText decoded = Decode(input, options.input_page, report);
    if (decoded.unwritable) return kConvertFailed;
    const SubtitleFormat* format = RecognizeSubtitleFormat(decoded.utf8);
    if (!format) {
      Note(report, 0, "not a subtitle format subconv reads (%s)", FormatNames().c_str());
      return kConvertFailed;
    }
    if (!format->frame_based && !options.fps.denominator) {
      Note(report, 0, "a %s file needs --fps to turn its times into frames", format->name);
      return kConvertFailed;
    }
    Note(report, 0, "format: %s", format->name);
    list = ReadCues(decoded, *format, options, report);
  }  // the decoded text goes before the output is made
  Schedule(list, report);
  if (list.cues.empty()) {
    NoCue(report);
    return kConvertFailed;
  }
  Write(list, report, output);
  // The cues joined to the one before them share its output line.
  if (options.cue_lines) {
    for (const WorkCue& cue : list.cues) {
      if (!cue.joined) options.cue_lines->push_back(cue.line);
    }
  }
  Summarise(report);
  return Lost(report) ? kConvertedWithLosses : kConverted;
}

}  // namespace

ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               const MessageSink& sink) {
  Report report = MakeReport(sink, options.all);
  const ConvertStatus status = ConvertWithReport(input, options, output, report);
  FlushReport(report);
  return status;
}

ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               std::string& report) {
  return ConvertSubtitles(std::move(input), options, output, [&report](const std::string& lines) { report += lines; });
}

}  // namespace zamo::subconv
