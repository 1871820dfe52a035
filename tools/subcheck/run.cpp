// The run over all files: the options, one overlay state of the tool's own,
// each file's report as soon as it is checked, and the exit status.
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "file_platform.h"
#include "overlay.h"
#include "subcheck.h"

namespace {

bool AppendToString(void* context, const char* bytes, size_t length) {
  static_cast<std::string*>(context)->append(bytes, length);
  return true;
}

// The font path that the overlay fixes at load, from the current directory,
// unless --font names another.
bool SetFontPath(SubcheckOptions& options, std::string* err) {
  if (!options.font_path.empty()) return true;
  OverlayState* loaded = OverlayCreate();
  if (!loaded) {
    *err += "subcheck: not enough memory\n";
    return false;
  }
  OverlayAttach(*loaded);
  // The overlay's path is in the platform's narrow names; the tool's are UTF-8.
  options.font_path = PlatformNarrowNameToUtf8(OverlayFontPath(*loaded));
  OverlayDestroy(loaded);
  if (!options.font_path.empty()) return true;
  *err += "subcheck: subfont.ttf: the current directory is too long for the overlay's font path\n";
  return false;
}

struct StateRelease {
  void operator()(OverlayState* s) const { OverlayDestroy(s); }
};

CheckResult OutOfMemory(const std::string& path, FileReport* report) {
  *report = FileReport{};
  report->path = path;
  report->error = path + ": not enough memory to check it";
  return kOutOfMemory;
}

bool MakePngDirectory(const SubcheckOptions& options, std::string* err) {
  if (options.png_dir.empty()) return true;
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::u8path(options.png_dir), failed);
  if (!failed) return true;
  *err += "subcheck: " + options.png_dir + ": cannot be made: " + failed.message() + "\n";
  return false;
}

}  // namespace

CheckResult CheckFileAsAtLoad(const SubcheckOptions& options, const std::string& path, FileReport* report) {
  // A state as the overlay's is at load, nothing open and no display width
  // yet, so that no file's check depends on the one before.
  std::unique_ptr<OverlayState, StateRelease> s(OverlayCreate());
  if (!s) return OutOfMemory(path, report);
  if (!OverlaySetFontPath(*s, options.font_path.c_str())) {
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
    OverlayClose(*s);
    return OutOfMemory(path, report);
  }
}

int RunSubcheck(int argc, const char* const* argv, const ReportSink& sink, std::string* err) {
  SubcheckOptions options;
  std::string usage;
  ReportWriter out = {sink, std::string(), false};
  int ended = 0;
  if (!ParseOptions(argc, argv, &options, usage, *err, ended)) {
    Emit(&out, usage);
    return FlushReport(&out) ? ended : kExitFailed;
  }
  if (!SetFontPath(options, err) || !MakePngDirectory(options, err)) return kExitFailed;

  int status = kExitClean;
  bool text_written = false;
  if (options.json) Emit(&out, kJsonHead);
  for (size_t f = 0; f < options.files.size(); ++f) {
    const std::string& path = options.files[f];
    FileReport report;
    CheckResult result = CheckFileAsAtLoad(options, path, &report);
    if (result != kChecked) {
      *err += "subcheck: " + report.error + "\n";
      status = kExitFailed;
    } else if (!report.findings.empty() && status == kExitClean) {
      status = kExitFindings;
    }
    if (options.json) {
      if (f) Emit(&out, kJsonSeparator);
      FormatJsonFile(options, report, &out);
    } else if (result == kChecked) {
      if (text_written) Emit(&out, "\n");
      FormatText(options, report, &out);
      text_written = true;
    }
    // No file can be checked without the font.
    if (result == kFontUnusable) break;
  }
  if (options.json) Emit(&out, kJsonTail);
  if (!FlushReport(&out)) {
    *err += "subcheck: the report could not be written\n";
    return kExitFailed;
  }
  return status;
}

int RunSubcheck(int argc, const char* const* argv, std::string* out, std::string* err) {
  return RunSubcheck(argc, argv, ReportSink{AppendToString, out}, err);
}
