// File-wide findings about the bytes as saved, which the reader's text mode
// and one byte per character hide: a byte-order mark, UTF-16, a 0x1A before
// the end, text in another code page than the check's, another format.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check_steps.h"
#include "tools/common/formats/subtitle_formats.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/input_pages.h"
#include "tools/common/text/string_format.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/unwritable_scripts.h"
#include "tools/common/text/utf8.h"

namespace zamo::subcheck {

namespace {

// Text mode ends the file at this byte.
const unsigned char kEndOfFileByte = 0x1A;
// Recognising a format needs only the file's beginning; a larger file is
// not decoded whole for it.
const size_t kFormatSampleBytes = 65536;

uint32_t LineOfOffset(const std::string& raw, size_t at) {
  return 1 + static_cast<uint32_t>(std::count(raw.begin(), raw.begin() + at, '\n'));
}

// A path as one word of a command line, as a shell splits it.
std::string CommandWord(const std::string& path) {
  return path.find_first_of(" \t'\"") == std::string::npos ? path : "\"" + path + "\"";
}

// The file the overlay opens beside `movie`: its name with the last letter made "s".
std::string SubtitleNameOf(const std::string& movie) {
  std::string name = movie;
  if (!name.empty()) name.back() = 's';
  return name;
}

// Another name beside `path` for a file to put in its place: the page's
// name before the extension ("intro.windows-1250.bis").
std::string NameBeside(const std::string& path, const char* page) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string mark = std::string(".") + page;
  return has_extension ? path.substr(0, dot) + mark + path.substr(dot) : path + mark;
}

bool IsUtf16(const std::string& raw) {
  return raw.compare(0, 2, "\xFF\xFE") == 0 || raw.compare(0, 2, "\xFE\xFF") == 0;
}

void CheckByteOrderMark(const SubcheckOptions& options, const std::string& path, const std::string& raw,
                        std::vector<Finding>* findings) {
  if (raw.compare(0, kUtf8ByteOrderMarkBytes, kUtf8ByteOrderMark) == 0 && raw.size() > kUtf8ByteOrderMarkBytes &&
      raw[kUtf8ByteOrderMarkBytes] == '{') {
    findings->push_back({kFindingByteOrderMark, 1, 0,
                         "the file begins with a UTF-8 byte-order mark, so its first line doesn't begin "
                         "with \"{\" and the cue on it is never loaded; save the file without the mark "
                         "(as ISO 8859-1), or convert it " +
                             SubconvRemedy(options, path, false)});
  } else if (IsUtf16(raw)) {
    findings->push_back({kFindingByteOrderMark, 1, 0,
                         "the file is saved as UTF-16, but the overlay reads one byte per character and "
                         "finds no cue in it; subconv reads UTF-16: convert it " +
                             SubconvRemedy(options, path, false)});
  }
}

void CheckEndOfFileByte(const std::string& raw, std::vector<Finding>* findings) {
  size_t at = raw.find(static_cast<char>(kEndOfFileByte));
  if (at == std::string::npos) return;
  // A 0x1A as the very last thing (an old end-of-file mark) hides nothing.
  size_t rest = raw.find_first_not_of(std::string("\r\n \t\x1A", 6), at);
  if (rest == std::string::npos) return;
  findings->push_back({kFindingEndOfFileByte, LineOfOffset(raw, at), 0,
                       "a byte 0x1A stands on this line, and it ends the file on Windows: nothing after it "
                       "is read; remove it"});
}

bool DecodesAlike(const CodePage& a, const CodePage& b, unsigned char byte) {
  return a.to_unicode[byte] == b.to_unicode[byte];
}

// The text of the first cue line that reads differently in the two pages,
// and that line's number; false when every cue line reads alike.
bool FirstDifferingCue(const std::string& raw, const CodePage& check, const CodePage& detected, std::string* text,
                       uint32_t* line) {
  uint32_t number = 1;
  for (size_t begin = 0; begin < raw.size(); ++number) {
    size_t end = raw.find('\n', begin);
    if (end == std::string::npos) end = raw.size();
    if (raw[begin] == '{') {
      // The text follows the second "}" of the line.
      size_t close = raw.find('}', begin);
      if (close < end) close = raw.find('}', close + 1);
      size_t from = close < end ? close + 1 : end;
      std::string cue = raw.substr(from, end - from);
      if (!cue.empty() && cue.back() == '\r') cue.pop_back();
      for (unsigned char b : cue) {
        if (DecodesAlike(check, detected, b)) continue;
        *text = cue;
        *line = number;
        return true;
      }
    }
    begin = end + 1;
  }
  return false;
}

// 8-bit text saved in another code page than the one the check decodes with.
void CheckCodePage(const SubcheckOptions& options, const std::string& raw, FileReport* report,
                   std::vector<Finding>* findings) {
  // UTF-8 has its finding per cue, UTF-16 its own for the file.
  if (IsValidUtf8(raw) || IsUtf16(raw)) return;
  const CodePage* detected = DetectCodePage(raw);
  const CodePage* check = options.code_page ? options.code_page : FindCodePage(kDefaultCheckPage);
  if (!detected || !check || detected == check) return;
  // A page of a script no page the overlay shows holds has its own finding.
  if (IsInputOnlyPage(*detected)) return;
  // windows-1252 is also the detection's answer when it knows none, so it
  // proves nothing; against ISO 8859-1 it differs in the bytes 0x80 to 0x9F
  // only, which each cue's own finding names one by one.
  if (strcmp(detected->name, "windows-1252") == 0) return;
  std::string text;
  uint32_t line = 0;
  if (!FirstDifferingCue(raw, *check, *detected, &text, &line)) return;
  report->saved_page = detected;
  findings->push_back(
      {kFindingCodePage, 0, 0,
       StringFormat("the text looks saved in %s, not in %s: line %u shows as %s and was probably meant as %s; "
                    "make the font with subfont --codepage %s and check with subcheck --codepage %s",
                    detected->name, check->name, line, Quote(text, check).c_str(), Quote(text, detected).c_str(),
                    detected->name, detected->name)});
}

// Text in a script that no page the overlay can show holds, in whatever
// encoding it was saved: its beginning tells.
void CheckScript(const std::string& raw, std::vector<Finding>* findings) {
  std::string sample = raw.substr(0, kFormatSampleBytes);
  DecodedUtf8 decoded;
  if (!DecodeSubtitleTextToUtf8(sample, nullptr, decoded)) return;
  const UnwritableScript* script = DominantUnwritableScript(decoded.text);
  if (!script && !decoded.unknown_page.empty()) script = UnwritableScriptOfPage(decoded.unknown_page.c_str());
  if (!script) return;
  findings->push_back({kFindingUnwritableScript, 0, 0,
                       StringFormat("the text is %s, which the overlay can't draw: %s; only text in Latin, Greek or "
                                    "Cyrillic letters can be shown",
                                    script->name, script->reason)});
}

}  // namespace

void CheckRawBytes(const SubcheckOptions& options, const std::string& raw, FileReport* report,
                   std::vector<Finding>* findings) {
  CheckByteOrderMark(options, report->path, raw, findings);
  CheckEndOfFileByte(raw, findings);
  CheckCodePage(options, raw, report, findings);
  CheckScript(raw, findings);
}

std::string SubconvRemedy(const SubcheckOptions& options, const std::string& path, bool with_rate,
                          const char* input_page) {
  const std::string& movie = options.movie.path.empty() ? options.fps_of : options.movie.path;
  const char* page = options.code_page ? options.code_page->name : kDefaultCheckPage;
  std::string words = "subconv";
  if (with_rate) words += " --fps-of " + (movie.empty() ? std::string("MOVIE") : CommandWord(NameAsUtf8(movie)));
  if (input_page) words += std::string(" --input-codepage ") + input_page;
  words += std::string(" --codepage ") + page;
  words += " " + CommandWord(NameAsUtf8(path));
  if (with_rate && movie.empty()) {
    return "with " + words +
           " OUT (MOVIE the movie it belongs to, OUT that movie's name with its last letter made \"s\", as "
           "intro.bis for intro.bik)";
  }
  const std::string out = movie.empty() ? path : SubtitleNameOf(movie);
  if (out != path) return "with: " + words + " " + CommandWord(NameAsUtf8(out));
  return "into a new file, to put in place of this one, with: " + words + " " +
         CommandWord(NameAsUtf8(NameBeside(path, page)));
}

void CheckFormat(const SubcheckOptions& options, const std::string& path, const std::string& raw,
                 std::vector<Finding>* findings) {
  std::string sample = raw.substr(0, kFormatSampleBytes);
  DecodedUtf8 decoded;
  if (!DecodeSubtitleTextToUtf8(sample, nullptr, decoded)) return;
  const SubtitleFormat* format = RecognizeSubtitleFormat(decoded.text);
  if (!format || format->frame_based) return;
  findings->push_back({kFindingWrongFormat, 0, 0,
                       StringFormat("the file holds no cue line: it is a %s file, which the overlay can't read; "
                                    "convert it ",
                                    format->name) +
                           SubconvRemedy(options, path, true)});
}

}  // namespace zamo::subcheck
