// Fuzz harness of subcheck's reading: arbitrary bytes as a subtitle file,
// checked with the committed font as text and as JSON. Whatever the bytes,
// the file is checked (status 0 or 1, no error line), the JSON report reads
// back as one valid document with one file, and the text report ends with
// its closing line.
//
// Input: one byte of options (bit 0: --all, bit 1: --fps 25, bit 2:
// --codepage windows-1250, bit 3: --buffer 640x600, whose lines the buffer
// cuts off, bit 4: --bits 16), then the file.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "tests/support/json_reader.h"
#include "tests/support/test_support.h"
#include "tools/common/cli/exit_status.h"
#include "tools/subcheck/subcheck.h"
#include "tools/subcheck/subcheck_internal.h"

using namespace zamo;
using namespace zamo::subcheck;

namespace {

enum : uint8_t { kAll = 1 << 0, kFps = 1 << 1, kCodePage = 1 << 2, kWideBuffer = 1 << 3, kShallowBuffer = 1 << 4 };

std::string WriteInputFile(const std::string& bytes) {
  char path[] = "/tmp/subcheck-fuzz-XXXXXX";
  int fd = mkstemp(path);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
  close(fd);
  return path;
}

zamo::ExitStatus Run(const std::vector<std::string>& args, std::string* out, std::string* err) {
  std::vector<const char*> argv = {"subcheck"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return RunSubcheck(static_cast<int>(argv.size()), argv.data(), out, err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const uint8_t options = input.Byte();
  const std::string path = WriteInputFile(input.Rest());
  static const std::string font = CommittedFontPath();
  std::vector<std::string> args = {"--font", font};
  if (options & kAll) args.push_back("--all");
  if (options & kFps) args.insert(args.end(), {"--fps", "25"});
  if (options & kCodePage) args.insert(args.end(), {"--codepage", "windows-1250"});
  if (options & kWideBuffer) args.insert(args.end(), {"--buffer", "640x600"});
  if (options & kShallowBuffer) args.insert(args.end(), {"--bits", "16"});

  std::string text, text_err;
  std::vector<std::string> text_args = args;
  text_args.push_back(path);
  const ExitStatus status = Run(text_args, &text, &text_err);
  FUZZ_CHECK(status == kExitClean || status == kExitFindings);
  FUZZ_CHECK(text_err.empty());
  const size_t last = text.rfind('\n', text.size() - 2);
  const std::string closing = text.substr(last == std::string::npos ? 0 : last + 1);
  FUZZ_CHECK(closing.compare(0, path.size() + 2, path + ": ") == 0);
  FUZZ_CHECK((status == kExitClean) == (closing == path + ": no warnings\n"));

  std::string json, json_err;
  std::vector<std::string> json_args = args;
  json_args.insert(json_args.end(), {"--json", path});
  FUZZ_CHECK(Run(json_args, &json, &json_err) == status);
  Json document;
  FUZZ_CHECK(JsonReader(json).ReadDocument(&document));
  FUZZ_CHECK(document["files"].array.size() == 1);
  FUZZ_CHECK((status == kExitClean) == document["files"].At(0)["warnings"].array.empty());
  unlink(path.c_str());
  return 0;
}
