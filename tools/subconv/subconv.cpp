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

ConvertStatus ConvertWithReport(std::string& input, const ConvertOptions& options, std::string& output,
                                Report& report) {
  CueList list;
  {
    const InputText decoded = Decode(input, options.input_page, report);
    if (decoded.unwritable) return kConvertFailed;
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
  Write(list, report, output);
  Summarise(report);
  return Lost(report) ? kConvertedWithLosses : kConverted;
}

}  // namespace

ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               const MessageSink& sink) {
  Report report{sink, std::string(), {}};
  const ConvertStatus status = ConvertWithReport(input, options, output, report);
  FlushReport(report);
  return status;
}

ConvertStatus ConvertSubtitles(std::string input, const ConvertOptions& options, std::string& output,
                               std::string& report) {
  return ConvertSubtitles(std::move(input), options, output, [&report](const std::string& lines) { report += lines; });
}

}  // namespace zamo::subconv
