// The font beside the software and the subtitle file of each movie, found
// by the overlay's path rule and checked by subcheck's engine.
#include <ctype.h>
#include <ft2build.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include FT_FREETYPE_H

#include "overlay.h"
#include "string_format.h"
#include "subcheck_engine.h"
#include "zamocheck_internal.h"

// Paths are UTF-8 here as everywhere in the tools: made with fs::u8path and
// read back with u8string(), never the narrow string(), which on Windows is
// the ANSI code page's.
namespace fs = std::filesystem;

namespace zamo::zamocheck {

namespace {

const char kFontFile[] = "subfont.ttf";
const char kMovieExtension[] = ".bik";

bool OpensAsFont(const std::string& bytes, FT_Error* error) {
  FT_Library library = nullptr;
  if ((*error = FT_Init_FreeType(&library)) != 0) return false;
  FT_Face face = nullptr;
  *error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                              static_cast<FT_Long>(bytes.size()), 0, &face);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return *error == 0;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// The subtitle file the overlay opens for `movie`: the overlay's path rule,
// found as the platform finds a name, without regard to letter case.
bool FindSubtitleFile(const fs::path& movie, fs::path* found) {
  char subtitle[kSubtitlePathBytes];
  MakeSubtitlePath(movie.u8string().c_str(), subtitle);
  std::error_code failed;
  const fs::path wanted = fs::u8path(subtitle);
  if (fs::is_regular_file(wanted, failed)) {
    *found = wanted;
    return true;
  }
  const std::string name = Lower(wanted.filename().u8string());
  for (fs::directory_iterator it(wanted.parent_path(), failed), end; !failed && it != end; it.increment(failed)) {
    if (Lower(it->path().filename().u8string()) == name && it->is_regular_file(failed)) {
      *found = it->path();
      return true;
    }
  }
  return false;
}

}  // namespace

void CheckSubtitles(const ZamocheckIo& io, const std::string& directory, ReportLines* out) {
  const std::string font_path = Joined(directory, kFontFile);
  std::string bytes, why;
  FileRead read = ReadInput(io, font_path, &bytes, &why);
  FT_Error font_error = 0;
  if (read == kFileMissing) {
    out->Warning(EscapeControlBytes(font_path) + ": not found: the movies will play without subtitles");
    return;
  }
  if (read == kFileNotRead) {
    out->Warning(EscapeControlBytes(why) + ": the movies will play without subtitles");
    return;
  }
  if (!OpensAsFont(bytes, &font_error)) {
    out->Warning(EscapeControlBytes(font_path) + " does not open as a font (FreeType error " +
                 std::to_string(font_error) + "): the movies will play without subtitles");
    return;
  }
  out->Ok(EscapeControlBytes(font_path) + " opens with FreeType");

  std::vector<fs::path> movies;
  std::error_code failed;
  const fs::path folder = fs::u8path(directory);
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, failed), end;
       !failed && it != end; it.increment(failed)) {
    std::error_code type_failed;
    if (Lower(it->path().extension().u8string()) == kMovieExtension && it->is_regular_file(type_failed)) {
      movies.push_back(it->path());
    }
  }
  std::sort(movies.begin(), movies.end());
  if (movies.empty()) {
    out->Ok("no movie (*.bik) in " + EscapeControlBytes(directory));
    return;
  }
  size_t without = 0, clean = 0;
  for (const fs::path& movie : movies) {
    fs::path subtitle;
    if (!FindSubtitleFile(movie, &subtitle)) {
      ++without;
      continue;
    }
    // Named as the patcher names the files it looks for: directory, "/",
    // and the rest.
    const std::string shown =
        EscapeControlBytes(directory + "/" + subtitle.lexically_relative(folder).generic_u8string());
    size_t warnings = 0;
    std::string error;
    if (!subcheck::CountSubtitleFindings(font_path, subtitle.u8string(), &warnings, &error)) {
      out->Warning(shown + ": subcheck cannot check it (" + EscapeControlBytes(error) +
                   "): its movie may play without subtitles");
    } else if (warnings > 0) {
      out->Warning(shown + ": " + std::to_string(warnings) +
                   (warnings == 1 ? " warning from subcheck (run subcheck on it to see it)"
                                  : " warnings from subcheck (run subcheck on it to see them)"));
    } else {
      ++clean;
    }
  }
  if (clean > 0) {
    out->Ok(std::to_string(clean) + (clean == 1 ? " subtitle file" : " subtitle files") +
            " checked with subcheck, without warnings");
  }
  if (without > 0) {
    out->Ok(std::to_string(without) + " of " + std::to_string(movies.size()) +
            (movies.size() == 1 ? " movie has" : " movies have") + " no subtitle file and will play without subtitles");
  }
}

}  // namespace zamo::zamocheck
