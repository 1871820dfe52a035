// zamocheck's command line: the directory, the JSON switch, how subtitle
// files are checked and the binary, then the checks and the report.
#include <string>

#include "tools/common/cli/cli.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/probe/probe_record.h"
#include "tools/common/text/code_pages.h"
#include "zamocheck.h"
#include "zamocheck_internal.h"

namespace zamo::zamocheck {

namespace {

const char kTool[] = "zamocheck";

}  // namespace

ExitStatus RunZamocheck(const ZamocheckIo& io, int argc, const char* const* argv, std::string* out, std::string* err) {
  CLI::App app{
      "Says, before the patcher runs, whether the software will start once patched and show "
      "subtitles, and what the patch will change. Changes nothing.",
      kTool};
  std::string directory = ".", binary;
  bool json = false;
  app.add_option("-d,--directory", directory, "the software directory, as the patcher takes it (default: .)");
  app.add_flag("--json", json, "the report as one JSON document");
  SubtitleOptions subtitles = {};
  app.add_option("--codepage", subtitles.code_page_name,
                 "the code page of the font made by subfont, which the subtitle files are checked in (default: the "
                 "one the installed subfont.ttf records)")
      ->type_name("CP");
  app.add_option("--fps", subtitles.fps, "the movies' frames a second (default: each file's frame-rate line)")
      ->type_name("N");
  app.add_option("--probe", subtitles.probe_path,
                 "the probe's record (zamo-probe.txt): each movie's subtitle file checked at the buffer, place and "
                 "bits the software played it at, with the cues it never copied")
      ->type_name("FILE");
  app.add_option("binary", binary, "the software's program, in the directory")->required();
  ExitStatus exit_status = kExitClean;
  if (!ParseCommandLine(app, argc - 1, argv + 1, *out, *err, exit_status)) return exit_status;
  if (!subtitles.code_page_name.empty() && !(subtitles.given_page = FindCodePage(subtitles.code_page_name.c_str()))) {
    *err += std::string(kTool) + ": --codepage " + subtitles.code_page_name + ": unknown; known are " +
            CodePageNames() + "\n";
    return kExitFailed;
  }
  FrameRate rate;
  if (!subtitles.fps.empty()) {
    if (!ParseFrameRate(subtitles.fps, rate)) {
      *err += std::string(kTool) + ": --fps " + subtitles.fps + ": not a number above 0\n";
      return kExitFailed;
    }
    subtitles.frames_per_second = FramesPerSecond(rate);
  }
  ResolveCodePage(io, directory, &subtitles);
  ProbeRecord record;
  if (!subtitles.probe_path.empty()) {
    std::string bytes, error;
    bool missing = false;
    if (!io.read_file(io.context, subtitles.probe_path, &bytes, &missing, &error)) {
      *err += std::string(kTool) + ": --probe " + (missing ? subtitles.probe_path + ": not found" : error) + "\n";
      return kExitFailed;
    }
    record = ReadProbeRecord(bytes);
    subtitles.probe = &record;
  }
  SoftwareReport report;
  CheckSoftware(io, directory, binary, subtitles, &report);
  *out += json ? FormatReportJson(report) : FormatReportText(report);
  return ExitStatusOf(VerdictOf(report));
}

}  // namespace zamo::zamocheck
