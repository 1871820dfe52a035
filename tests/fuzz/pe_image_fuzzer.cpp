// Fuzz harness of the PE reader and of zamocheck's checks: any bytes as the
// software's program and as the video library beside it.
//
// 1. The reader on either part must not crash, and every name it returns
//    must be the bytes of the input at the offset it gives.
// 2. The whole check of a directory holding both (and, as the flags say,
//    the second part also as zamow32.dll and freetype6.dll) must give an
//    exit status of 0 to 2, a report of single lines, each "zamocheck: ",
//    and a JSON document of UTF-8 without raw control characters.
//
// Input: one byte of flags, two bytes of the program's length (little
// endian), the program, then the video library.
#include <string.h>

#include <map>
#include <string>

#include "fuzz_input.h"
#include "tools/common/text/utf8.h"
#include "tools/zamocheck/pe_image.h"
#include "tools/zamocheck/zamocheck_internal.h"

using namespace zamo;
using namespace zamo::zamocheck;

namespace {

enum : uint8_t { kAlsoOverlay = 1 << 0, kAlsoFreetype = 1 << 1 };
const char kDirectory[] = "/zamocheck-fuzz";

using Files = std::map<std::string, std::string>;

// The context is the files by name.
bool ReadFromMemory(void* context, const std::string& path, std::string* bytes, bool* missing, std::string* error) {
  const Files& files = *static_cast<const Files*>(context);
  auto found = files.find(path);
  *missing = found == files.end();
  if (*missing) {
    *error = "no such file";
    return false;
  }
  *bytes = found->second;
  return true;
}

void CheckName(const std::string& input, const PeName& name) {
  FUZZ_CHECK(name.offset <= input.size() && name.text.size() <= input.size() - name.offset);
  FUZZ_CHECK(input.compare(name.offset, name.text.size(), name.text) == 0);
}

void ReadOne(const std::string& input) {
  PeImage image;
  std::string error;
  if (!ReadPeImage(reinterpret_cast<const uint8_t*>(input.data()), input.size(), &image, &error)) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    return;
  }
  for (const PeImport& import : image.imports) {
    CheckName(input, import.dll);
    for (const PeImportedFunction& f : import.functions) {
      if (!f.by_ordinal) CheckName(input, f.name);
    }
  }
  for (const PeName& name : image.exports) CheckName(input, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in = {data, size};
  const uint8_t flags = in.Byte();
  const std::string program = in.Bytes(in.Half());
  const std::string library = in.Rest();
  ReadOne(program);
  ReadOne(library);

  const std::string directory = kDirectory;
  Files files;
  files[directory + "/game.exe"] = program;
  files[directory + "/binkw32.dll"] = library;
  if (flags & kAlsoOverlay) files[directory + "/zamow32.dll"] = library;
  if (flags & kAlsoFreetype) files[directory + "/freetype6.dll"] = library;
  const ZamocheckIo io = {ReadFromMemory, &PlatformFileIo(), &files};
  SoftwareReport report;
  CheckSoftware(io, directory, "game.exe", SubtitleOptions{}, &report);
  const int status = ExitStatusOf(VerdictOf(report));
  FUZZ_CHECK(status >= 0 && status <= 2);
  for (const ReportLine& line : report.lines) FUZZ_CHECK(line.text.find('\n') == std::string::npos);
  const std::string text = FormatReportText(report);
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    FUZZ_CHECK(text.compare(at, strlen("zamocheck: "), "zamocheck: ") == 0);
  }
  // The JSON document is UTF-8 throughout, whatever bytes the names held,
  // with no control character but the line breaks between its members.
  const std::string json = FormatReportJson(report);
  for (size_t at = 0; at < json.size();) {
    char32_t c;
    const size_t length = DecodeUtf8At(json, at, &c);
    FUZZ_CHECK(length > 0);
    FUZZ_CHECK(c >= 0x20 || c == '\n');
    at += length;
  }
  return 0;
}
