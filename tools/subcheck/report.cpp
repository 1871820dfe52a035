// The report as text and as JSON, the decoding of cue bytes for it, and the
// run over all files with its exit status.
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "code_pages.h"
#include "overlay.h"
#include "subcheck.h"

namespace {

const uint32_t kReplacementCharacter = 0xFFFD;

void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Quoted(const std::string& bytes, const CodePage* page) {
  return "\"" + DecodeText(bytes, page, true) + "\"";
}


// A JSON string of UTF-8 text: quotes, backslashes and the C0 and C1
// controls escaped.
std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  char escape[8];
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
      snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(utf8[++i]));
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonText(const std::string& bytes, const CodePage* page) {
  return JsonString(DecodeText(bytes, page, false));
}

std::string Number(uint64_t value) { return std::to_string(value); }
std::string Signed(int64_t value) { return std::to_string(value); }

const char* CodePageLabel(const CodePage* page) { return page ? page->name : "iso-8859-1"; }

}  // namespace

std::string DecodeText(const std::string& bytes, const CodePage* page, bool escape_controls) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    uint32_t c = page ? page->to_unicode[b] : b;
    bool undefined = page && c == kNoCharacter;
    if (escape_controls && (undefined || IsControlCharacter(c))) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", b);
      out += escape;
    } else if (escape_controls && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      AppendUtf8(undefined ? kReplacementCharacter : c, &out);
    }
  }
  return out;
}

std::string ShownFrames(const CueReport& cue) {
  char text[96];
  if (!cue.shown) return "never shown";
  if (cue.to_movie_end) {
    snprintf(text, sizeof text, "frames %d on, to the movie's end", cue.start_frame);
  } else if (cue.last_frame == uint32_t(cue.start_frame)) {
    snprintf(text, sizeof text, "frame %d", cue.start_frame);
  } else {
    snprintf(text, sizeof text, "frames %d to %u", cue.start_frame, cue.last_frame);
  }
  return text;
}

std::string FormatText(const SubcheckOptions& options, const FileReport& report) {
  const CodePage* page = options.code_page;
  char header[512];
  snprintf(header, sizeof header,
           "%s: %u cues at %u rows (%u x %u pixels, %u bits, pitch %u), %u characters per line, font %s",
           report.path.c_str(), unsigned(report.cues.size()), report.height, report.width, report.height,
           report.bits_per_pixel, report.pitch, report.chars_per_line, options.font_path.c_str());
  std::string out = header;
  if (page) out += std::string(", text in ") + page->name;
  out += "\n";
  for (const CueReport& cue : report.cues) {
    out += "cue " + Number(cue.index) + " (line " + Number(cue.line) + "): " + ShownFrames(cue) + ":";
    if (cue.lines.empty()) out += cue.text.find_first_not_of(' ') == std::string::npos ? " no text" : " no line drawn";
    for (const std::string& line : cue.lines) out += " " + Quoted(line, page);
    out += "\n";
  }
  for (const Finding& finding : report.findings) {
    out += report.path;
    if (finding.line) out += ":" + Number(finding.line);
    out += ": warning: " + finding.message + "\n";
  }
  if (report.findings.empty()) {
    out += report.path + ": no warnings\n";
  } else {
    out += report.path + ": " + Number(report.findings.size()) +
           (report.findings.size() == 1 ? " warning\n" : " warnings\n");
  }
  return out;
}

std::string FormatJson(const SubcheckOptions& options, const std::vector<FileReport>& reports) {
  const CodePage* page = options.code_page;
  std::string out = "{\"files\": [";
  for (size_t f = 0; f < reports.size(); ++f) {
    const FileReport& r = reports[f];
    out += f ? ",\n  {" : "\n  {";
    out += "\"file\": " + JsonString(r.path);
    if (!r.error.empty()) {
      out += ", \"error\": " + JsonString(r.error) + "}";
      continue;
    }
    out += ", \"font\": " + JsonString(options.font_path);
    out += ", \"code_page\": " + JsonString(CodePageLabel(page));
    out += ", \"height\": " + Number(r.height) + ", \"pitch\": " + Number(r.pitch) +
           ", \"width\": " + Number(r.width) + ", \"bits_per_pixel\": " + Number(r.bits_per_pixel) +
           ", \"display_width\": " + Number(r.display_width) + ", \"font_pixel_size\": " +
           Number(r.font_pixel_size) + ", \"line_gap\": " + Number(r.line_gap) +
           ", \"chars_per_line\": " + Number(r.chars_per_line);
    out += ",\n   \"cues\": [";
    for (size_t c = 0; c < r.cues.size(); ++c) {
      const CueReport& cue = r.cues[c];
      out += c ? ",\n    {" : "\n    {";
      out += "\"index\": " + Number(cue.index) + ", \"line\": " + Number(cue.line) +
             ", \"start_frame\": " + Signed(cue.start_frame) + ", \"end_frame\": " + Signed(cue.end_frame) +
             ", \"shown\": " + (cue.shown ? "true" : "false");
      if (cue.shown) {
        out += ", \"first_frame\": " + Signed(cue.start_frame) + ", \"last_frame\": " + Number(cue.last_frame) +
               ", \"to_movie_end\": " + (cue.to_movie_end ? "true" : "false");
      }
      out += ", \"text\": " + JsonText(cue.text, page) + ", \"lines\": [";
      for (size_t l = 0; l < cue.lines.size(); ++l) out += (l ? ", " : "") + JsonText(cue.lines[l], page);
      out += "]}";
    }
    out += "],\n   \"warnings\": [";
    for (size_t w = 0; w < r.findings.size(); ++w) {
      const Finding& finding = r.findings[w];
      out += w ? ",\n    {" : "\n    {";
      out += std::string("\"kind\": ") + JsonString(FindingKindName(finding.kind));
      out += ", \"line\": " + (finding.line ? Number(finding.line) : std::string("null"));
      out += ", \"cue\": " + (finding.cue ? Number(finding.cue) : std::string("null"));
      out += ", \"message\": " + JsonString(finding.message) + "}";
    }
    out += "]}";
  }
  out += "\n]}\n";
  return out;
}

int RunSubcheck(int argc, const char* const* argv, std::string* out, std::string* err) {
  SubcheckOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    if (error.empty()) {
      *out += UsageText();
      return kExitClean;
    }
    *err += "subcheck: " + error + "\n";
    return kExitFailure;
  }

  // The font path that the overlay fixes at load, from the current directory,
  // unless --font names another. Each file is checked on a state of its own
  // made as at load: nothing open and no display width yet.
  if (options.font_path.empty()) {
    OverlayState loaded = {};
    OverlayAttach(loaded);
    options.font_path = loaded.font.font_path;
    if (options.font_path.empty()) {
      *err += "subcheck: subfont.ttf: the current directory is too long for the overlay's font path\n";
      return kExitFailure;
    }
  }
  if (!options.png_dir.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(options.png_dir, failed);
    if (failed) {
      *err += "subcheck: " + options.png_dir + ": cannot be made: " + failed.message() + "\n";
      return kExitFailure;
    }
  }

  int status = kExitClean;
  std::vector<FileReport> reports;
  for (const std::string& path : options.files) {
    FileReport report;
    CheckResult result = CheckFile(options, path, &report);
    if (result != kChecked) {
      *err += "subcheck: " + report.error + "\n";
      status = kExitFailure;
      // No file can be checked without the font.
      if (result == kFontUnusable) return kExitFailure;
    } else if (!report.findings.empty() && status == kExitClean) {
      status = kExitWarnings;
    }
    if (options.json) {
      reports.push_back(std::move(report));
    } else if (result == kChecked) {
      if (!out->empty()) *out += "\n";
      *out += FormatText(options, report);
    }
  }
  if (options.json) *out += FormatJson(options, reports);
  return status;
}
