// The PE reader against the object tools: on every PE file of the MinGW-w64
// sysroot and of Wine's library folder, it reads the same section names,
// imported DLL and function names and exported names as `objdump -p -h`.
// One objdump run reads all the files, so the test takes a second or two.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/zamocheck/pe_image.h"

using namespace zamo::zamocheck;

namespace fs = std::filesystem;

namespace {

// The test looks at the files that lie directly in these folders and does not go down into their
// subfolders. A folder that can't be opened adds no files; the count check in the test catches
// that.
const char* const kFolders[] = {"/usr/i686-w64-mingw32/lib", "/usr/lib/i386-linux-gnu/wine/i386-windows"};
// What precedes this label in a line of objdump is the file's path, and what follows it is the
// format's name, so both can be cut out without splitting the line.
const char kFormatLabel[] = ":     file format ";
// Compared with the whole rest of the line, so a longer or different format name, such as that of
// an object or a 64-bit image, does not match.
const char kPeFormat[] = "pei-i386";

// Both sides are brought to this form, plain text in the order found, so comparing the vectors
// also checks order and duplicates.
struct View {
  std::vector<std::string> sections;
  std::vector<std::string> imports;  // "dll: name", or "dll: #ordinal"
  std::vector<std::string> exports;
};

// Splits at runs of spaces and tabs: "  0 .text  00001000" gives "0", ".text" and "00001000".
// Blanks at the line's end add no empty field, as start then equals i.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// The test for empty text is needed because all_of is true on an empty range.
bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The files objdump read as PE images, with what it showed of each.
std::map<std::string, View> ParseObjdump(FILE* in) {
  std::map<std::string, View> views;
  // Points into the map while the lines belong to a PE image and is null otherwise. A std::map
  // never moves its elements, so later insertions leave it valid.
  View* view = nullptr;
  enum { kOther, kSections, kImports, kExports } mode = kOther;
  std::string dll, line;
  char buffer[65536];
  while (fgets(buffer, sizeof buffer, in)) {
    line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // Each file's part begins with its format; objects ("pe-i386") and
    // anything else that is no PE image are passed over.
    const size_t format_at = line.find(kFormatLabel);
    if (format_at != std::string::npos) {
      const bool image = line.compare(format_at + strlen(kFormatLabel), std::string::npos, kPeFormat) == 0;
      // The look-up creates the entry at once, so an image with no imports or exports is still
      // compared, against empty lists.
      view = image ? &views[line.substr(0, format_at)] : nullptr;
      mode = kOther;
      continue;
    }
    if (!view) continue;
    if (line.empty()) {
      // A blank line ends an import or export table, but the section list runs on until the next
      // heading or the next file.
      if (mode != kSections) mode = kOther;
      continue;
    }
    if (line == "Sections:") {
      mode = kSections;
    } else if (line.compare(0, 11, "\tDLL Name: ") == 0) {
      dll = line.substr(11);
      mode = kImports;
    } else if (line == "[Ordinal/Name Pointer] Table") {
      mode = kExports;
    } else if (mode == kSections) {
      std::vector<std::string> f = Fields(line);
      // Section rows start with their index; the column heading and the rows of flags do not, and
      // are dropped here.
      if (f.size() >= 3 && IsNumber(f[0])) view->sections.push_back(f[1]);
    } else if (mode == kImports) {
      std::vector<std::string> f = Fields(line);
      if (f.size() >= 3 && f[0] != "vma:") {
        view->imports.push_back(dll + ": " + (f[2] == "<none>" ? "#" + f[1] : f[2]));
      }
    } else if (mode == kExports) {
      size_t close = line.find("] ");
      if (close != std::string::npos) view->exports.push_back(line.substr(close + 2));
    }
  }
  return views;
}

View ReadView(const PeImage& image) {
  View view;
  for (const PeSection& s : image.sections) view.sections.push_back(s.name);
  for (const PeImport& import : image.imports) {
    for (const PeImportedFunction& f : import.functions) {
      view.imports.push_back(import.dll.text + ": " + (f.by_ordinal ? "#" + std::to_string(f.ordinal) : f.name.text));
    }
  }
  for (const PeName& name : image.exports) view.exports.push_back(name.text);
  return view;
}

TEST(PeImageAgainstObjdump, SameSectionsImportsAndExportsOnEveryPeFileOfTheSysrootAndWine) {
  std::vector<std::string> files;
  for (const char* folder : kFolders) {
    // With an error code the iterator does not throw: a folder that can't be read ends the loop.
    std::error_code failed;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
      const std::string path = it->path().string();
      // Import libraries are archives, not PE files.
      if (it->is_regular_file() && it->path().extension() != ".a") files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 100u) << "the MinGW-w64 and Wine packages of scripts/setup are missing";

  std::string command = std::string(ZAMO_TEST_OBJDUMP) + " -p -h";
  for (const std::string& file : files) command += " '" + file + "'";
  command += " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::map<std::string, View> expected = ParseObjdump(pipe);
  pclose(pipe);
  // Without this floor, an objdump that failed or printed another layout would leave nothing to
  // compare, and the test would pass.
  ASSERT_GT(expected.size(), 100u);

  size_t compared = 0, imports = 0, exports = 0;
  std::vector<char> bytes;
  for (const auto& entry : expected) {
    const std::string& path = entry.first;
    SCOPED_TRACE(path);
    // Opened at its end, so that tellg() gives the size before seekg() goes back for the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(in) << "cannot be read";
    PeImage image;
    std::string error;
    ASSERT_TRUE(ReadPeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, &error)) << error;
    View actual = ReadView(image);
    EXPECT_EQ(actual.sections, entry.second.sections);
    EXPECT_EQ(actual.imports, entry.second.imports);
    EXPECT_EQ(actual.exports, entry.second.exports);
    ++compared;
    imports += actual.imports.size();
    exports += actual.exports.size();
  }
  printf("compared %zu PE files: %zu imported and %zu exported names\n", compared, imports, exports);
}

}  // namespace
