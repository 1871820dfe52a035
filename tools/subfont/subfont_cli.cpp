// subfont's command line: the code page by its name, and the font maker.
#include <string>

#include "subfont.h"
#include "subfont_internal.h"
#include "tools/common/cli/cli.h"
#include "tools/common/io/output_file.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"

namespace zamo::subfont {

ExitStatus RunSubfont(int argc, const char* const argv[], std::string& out, std::string& err, const FileIo& io) {
  CLI::App app(
      "Writes OUT, a copy of the TrueType font IN whose bytes 0x20 to 0xFF show the characters of "
      "a code page.",
      "subfont");
  std::string page_name, in_path, out_path;
  app.add_option("--codepage", page_name, "the code page; known: " + std::string(CodePageNames()))->required();
  app.add_option("IN", in_path, "the font to copy")->required();
  app.add_option("OUT", out_path, "the font to write")->required();
  ExitStatus status = kExitClean;
  if (!ParseCommandLine(app, argc, argv, out, err, status)) return status;
  const CodePage* page = FindCodePage(page_name.c_str());
  if (!page) {
    err += StringFormat("subfont: unknown code page %s; known: %s\n", page_name.c_str(), CodePageNames());
    return kExitFailed;
  }
  // An output that would be refused is refused before the font is read, so
  // that the refusal is the run's only line.
  std::string error;
  if (!CheckOutputTarget(out_path, {in_path}, error)) {
    err += "subfont: " + error + "\n";
    return kExitFailed;
  }
  // Each status of the font maker is the exit status of its value.
  return static_cast<ExitStatus>(MakeCodePageFont(io, *page, in_path.c_str(), out_path.c_str(), err));
}

}  // namespace zamo::subfont
