// The checks, in the order of the report: the software's imports, the three
// DLLs beside it, where the patch writes, then the font and the subtitles.
//
// What the patch will change is not guessed from the import table: the
// patcher's own scan runs over the software's bytes, its replacement is
// written into a copy, and the copy is read again as the loader would read
// the patched file. So a name that the scan misses, or one it changes in
// another DLL's import, shows as what it will be.
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "overlay.h"
#include "patch_file.h"
#include "patch_scan.h"
#include "pe_image.h"
#include "read_file.h"
#include "string_format.h"
#include "subcheck.h"
#include "zamocheck.h"
#include "zamocheck_internal.h"

// Paths are UTF-8 here as everywhere in the tools: made with fs::u8path and
// read back with u8string(), never the narrow string(), which on Windows is
// the ANSI code page's.
namespace fs = std::filesystem;

namespace {

const char kVideoLibrary[] = "binkw32.dll";
const char kOverlayLibrary[] = "zamow32.dll";
const char kFreetypeLibrary[] = "freetype6.dll";
const char kFontFile[] = "subfont.ttf";
const char kMovieExtension[] = ".bik";
// Bytes shown on each side of a match outside the import names.
const size_t kContextBytes = 16;
const uint32_t kArgumentWordBytes = 4;

struct ListEntry {
  const char* name;
  uint32_t words;
};
#define ZAMOCHECK_LIST_ENTRY(name, words) {#name, words},
const ListEntry kVideoFunctions[] = {VIDEO_LIBRARY_FUNCTIONS(ZAMOCHECK_LIST_ENTRY)};
#undef ZAMOCHECK_LIST_ENTRY

// "_<word><Fn>@<bytes>" for each of the 41 functions.
std::set<std::string> DecoratedNames(const char* word) {
  std::set<std::string> names;
  for (const ListEntry& entry : kVideoFunctions) {
    names.insert("_" + std::string(word) + entry.name + "@" + std::to_string(entry.words * kArgumentWordBytes));
  }
  return names;
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The findings that a check makes once for each entry of a table (each
// match, each import, each name a DLL must export): a file may hold a
// million of one kind. Each kind has one level.
enum FindingKind {
  kImportByNumber,
  kImportNotProvided,
  kVideoImportMisnamed,
  kOtherImportRenamed,
  kOtherFunctionRenamed,
  kMatchOutsideNames,
  kVideoExportMissing,
  kFreetypeExportMissing,
  kFindingKinds
};

// Of each kind, this many lines are written; one more line counts the rest.
const size_t kShownOfAKind = 3;

struct KindCount {
  size_t shown, hidden;
  size_t last_shown;  // index in the lines of the last one written
};

// The report's lines as the checks make them. Findings of a kind past the
// first kShownOfAKind are only counted, so that the report stays short and
// its memory small whatever the file holds; Finish() then writes "... and N
// more like it" behind the last line shown of each such kind.
struct Lines {
  std::vector<ReportLine>* lines;
  KindCount kinds[kFindingKinds];

  void Ok(const std::string& text) { lines->push_back({kLevelOk, text}); }
  void Warning(const std::string& text) { lines->push_back({kLevelWarning, text}); }
  void Error(const std::string& text) { lines->push_back({kLevelError, text}); }

  // True, and the finding counted, when its kind has all its lines shown:
  // the caller need not make its text.
  bool Hides(FindingKind kind) {
    KindCount& count = kinds[kind];
    if (count.shown < kShownOfAKind) return false;
    ++count.hidden;
    return true;
  }
  // A finding of `kind` that Hides() did not hide.
  void Show(LineLevel level, FindingKind kind, const std::string& text) {
    kinds[kind].last_shown = lines->size();
    ++kinds[kind].shown;
    lines->push_back({level, text});
  }
  void Add(LineLevel level, FindingKind kind, const std::string& text) {
    if (!Hides(kind)) Show(level, kind, text);
  }

  void Finish() {
    size_t summaries = 0;
    for (const KindCount& count : kinds) summaries += count.hidden > 0;
    if (summaries == 0) return;
    std::vector<ReportLine> all;
    all.reserve(lines->size() + summaries);
    for (size_t i = 0; i < lines->size(); ++i) {
      all.push_back(std::move((*lines)[i]));
      for (const KindCount& count : kinds) {
        if (count.hidden > 0 && count.last_shown == i) {
          all.push_back({all.back().level, "... and " + std::to_string(count.hidden) + " more like it"});
        }
      }
    }
    lines->swap(all);
  }
};

std::string Joined(const std::string& directory, const char* name) {
  char path[kPathBufferBytes];
  return JoinPath(path, directory.c_str(), name) ? path : std::string();
}

// A file beside the software, read whole. False after an error line.
enum FileRead { kFileRead, kFileMissing, kFileNotRead };

FileRead ReadInput(const ZamocheckIo& io, const std::string& path, std::string* bytes, std::string* why) {
  bool missing = false;
  if (io.read_file(path, bytes, &missing, why)) return kFileRead;
  return missing ? kFileMissing : kFileNotRead;
}

// Where the patcher's scan finds `word` in `bytes`: the offset of each
// match's first byte, in file order.
std::vector<uint64_t> FindMatches(const std::string& bytes, const char* word) {
  std::vector<uint64_t> starts;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  uint32_t matched = 0;
  for (size_t from = 0; from < bytes.size();) {
    size_t end = FindMatchEnd(data, bytes.size(), from, word, &matched);
    if (end >= bytes.size()) break;
    starts.push_back(end + 1 - kPatchWordLetters);
    from = end + 1;
  }
  return starts;
}

// --- The software --------------------------------------------------------

std::string PlaceText(const PeImage& image, const MatchPlace& place) {
  switch (place.kind) {
    case kMatchInSection:
      return "in section " + EscapeControlBytes(image.sections[place.section].name);
    case kMatchInHeaders:
      return "in the headers";
    case kMatchBetweenSections:
      return "between sections";
    case kMatchInImportNames:
    case kMatchAfterSections:
      break;
  }
  return "in the data after the last section";
}

// The printable bytes around a match, each other byte shown as "."; within
// the match's section, where it has one.
std::string Context(const PeImage& image, const MatchPlace& place, const std::string& bytes, uint64_t start) {
  uint64_t low = 0, high = bytes.size();
  if (place.kind == kMatchInSection) {
    const PeSection* section = &image.sections[place.section];
    low = section->raw_offset;
    high = std::min<uint64_t>(high, uint64_t(section->raw_offset) + section->raw_size);
  }
  uint64_t first = start - low > kContextBytes ? start - kContextBytes : low;
  uint64_t end = std::min<uint64_t>(high, start + kPatchWordLetters + kContextBytes);
  std::string shown;
  for (uint64_t i = first; i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  }
  return shown;
}

// Each function of an import that leads to the overlay must be one of its
// exports.
void CheckOverlayImport(const PeImport& as_imported, const PeImport& as_loaded, bool patched,
                        const std::set<std::string>& exports, size_t* functions, Lines* out) {
  const std::string consequence = patched ? "it will not start" : "patched, it would not start";
  for (size_t j = 0; j < as_loaded.functions.size(); ++j) {
    const PeImportedFunction& loaded = as_loaded.functions[j];
    const PeImportedFunction& imported = as_imported.functions[j];
    ++*functions;
    if (loaded.by_ordinal) {
      out->Add(kLevelError, kImportByNumber,
               "the software imports function number " + std::to_string(loaded.ordinal) + " of " +
                   EscapeControlBytes(as_imported.dll.text) + " by number, not by name; zamow32.dll numbers its functions " +
                   "in another order: " + consequence);
    } else if (!exports.count(loaded.name.text)) {
      out->Add(kLevelError, kImportNotProvided,
               "the software imports " + EscapeControlBytes(imported.name.text) + ", which zamow32.dll does not provide: " +
                   consequence);
    }
  }
}

// Whether two reads of one import directory have the same shape, so that
// their entries can be compared one by one.
bool SameShape(const PeImage& a, const PeImage& b) {
  if (a.imports.size() != b.imports.size()) return false;
  for (size_t i = 0; i < a.imports.size(); ++i) {
    if (a.imports[i].functions.size() != b.imports[i].functions.size()) return false;
    for (size_t j = 0; j < a.imports[i].functions.size(); ++j) {
      if (a.imports[i].functions[j].by_ordinal != b.imports[i].functions[j].by_ordinal) return false;
    }
  }
  return true;
}

// Every import of the software as the loader will bind it. `loaded` is the
// same directory as `image` read from the software as patched; the two have
// the same shape. Sets `to_overlay[i]` for the imports that lead to the
// overlay.
void CheckImports(const PeImage& image, const PeImage& loaded, bool patched, std::vector<bool>* to_overlay,
                  Lines* out) {
  const std::set<std::string> exports = DecoratedNames(kApplyWords.replacement);
  size_t functions = 0, lines_before = out->lines->size();
  for (size_t i = 0; i < image.imports.size(); ++i) {
    const PeImport& imported = image.imports[i];
    const PeImport& as_loaded = loaded.imports[i];
    (*to_overlay)[i] = SameName(as_loaded.dll.text, kOverlayLibrary);
    if ((*to_overlay)[i]) {
      CheckOverlayImport(imported, as_loaded, patched, exports, &functions, out);
      continue;
    }
    if (SameName(imported.dll.text, kVideoLibrary)) {
      out->Add(kLevelError, kVideoImportMisnamed,
               "patched, the software would import " + EscapeControlBytes(as_loaded.dll.text) + " in place of " +
                   EscapeControlBytes(imported.dll.text) + ", not zamow32.dll: it would not start");
      continue;
    }
    // Another DLL's import, which the patch must leave alone.
    if (as_loaded.dll.text != imported.dll.text) {
      out->Add(kLevelError, kOtherImportRenamed,
               "the patch would change the software's import of " + EscapeControlBytes(imported.dll.text) + " into one of " +
                   EscapeControlBytes(as_loaded.dll.text) + ": patched, it would not start");
    }
    for (size_t j = 0; j < imported.functions.size(); ++j) {
      const PeImportedFunction& before = imported.functions[j];
      const PeImportedFunction& after = as_loaded.functions[j];
      if (!before.by_ordinal && before.name.text != after.name.text) {
        out->Add(kLevelError, kOtherFunctionRenamed,
                 "the patch would change the software's import " + EscapeControlBytes(before.name.text) + " of " +
                     EscapeControlBytes(imported.dll.text) + " into " + EscapeControlBytes(after.name.text) + ": patched, it would not start");
      }
    }
  }
  if (out->lines->size() == lines_before) {
    out->Ok("the software imports " + std::to_string(functions) +
            " functions of the video library, each one that zamow32.dll provides");
  }
}

// Where the patch writes: in the names of the imports that lead to the
// overlay, as expected; anywhere else a change the user should know of.
void LocateMatches(const PeImage& image, const std::string& bytes, const std::vector<uint64_t>& matches,
                   const std::vector<bool>& to_overlay, bool patched, Lines* out) {
  const MatchPlaces places = IndexMatchPlaces(image, to_overlay);
  size_t in_names = 0;
  for (uint64_t start : matches) in_names += PlaceOfMatch(image, places, start).kind == kMatchInImportNames;
  if (in_names > 0) {
    out->Ok(std::string(patched ? "the revert (-u) would change " : "the patch will change ") +
            std::to_string(in_names) + " places in the import names" +
            (in_names == matches.size() ? ", and nothing else" : ""));
  }
  const PatchWords& words = patched ? kRevertWords : kApplyWords;
  const std::string change = std::string(patched ? "the revert (-u) would change it to \""
                                                 : "the patch would change it to \"") +
                             words.replacement + "\" too";
  for (uint64_t start : matches) {
    const MatchPlace place = PlaceOfMatch(image, places, start);
    if (place.kind == kMatchInImportNames || out->Hides(kMatchOutsideNames)) continue;
    // A match is four letters, so it can be shown as it stands.
    out->Show(kLevelWarning, kMatchOutsideNames,
              "\"" + bytes.substr(start, kPatchWordLetters) + "\" at file offset " + Hex(start) + " " +
                  PlaceText(image, place) + ", outside the import names: " + change + ": \"" +
                  Context(image, place, bytes, start) + "\"");
  }
}

// The software itself: a program that imports the video library or the
// overlay, what it imports, and where the patch writes into it. Returns
// false when the other checks have nothing to go on.
bool CheckProgram(const std::string& path, const std::string& bytes, SoftwareReport* report, Lines* out) {
  PeImage image;
  std::string error;
  if (!ReadPeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image, &error)) {
    out->Error(EscapeControlBytes(path) + " is not a 32-bit Windows program: " + EscapeControlBytes(error));
    return false;
  }
  if (image.is_dll) {
    out->Error(EscapeControlBytes(path) + " is a DLL, not the software's program: nothing to patch");
    return false;
  }
  bool imports_library = false, imports_overlay = false;
  for (const PeImport& import : image.imports) {
    imports_library = imports_library || SameName(import.dll.text, kVideoLibrary);
    imports_overlay = imports_overlay || SameName(import.dll.text, kOverlayLibrary);
  }
  if (!imports_library && !imports_overlay) {
    out->Error(EscapeControlBytes(path) + " imports neither binkw32.dll nor zamow32.dll: nothing to patch");
    return false;
  }
  const bool patched = !imports_library;
  report->state = patched ? kStatePatched : kStateUnpatched;
  out->Ok(EscapeControlBytes(path) + (patched ? " imports zamow32.dll: it is patched"
                                 : " imports binkw32.dll: it is not patched yet"));

  // The software as the loader will read it: the patched copy, or the file
  // itself once it is patched. What the scan finds is what the next run of
  // the patcher replaces: the patch, or on a patched file its revert.
  const std::vector<uint64_t> matches = FindMatches(bytes, (patched ? kRevertWords : kApplyWords).search);
  PeImage loaded = image;
  if (!patched) {
    std::string copy = bytes;
    for (uint64_t start : matches) memcpy(&copy[start], kApplyWords.replacement, kPatchWordLetters);
    if (!ReadPeImage(reinterpret_cast<const uint8_t*>(copy.data()), copy.size(), &loaded, &error)) {
      out->Error("patched, " + EscapeControlBytes(path) + " would no longer be a program: " + EscapeControlBytes(error));
      return true;
    }
    if (!SameShape(image, loaded)) {
      out->Error("patched, the import directory of " + EscapeControlBytes(path) + " would hold other entries: " +
                 "the patch changes more than names there");
      return true;
    }
  }
  std::vector<bool> to_overlay(image.imports.size(), false);
  CheckImports(image, loaded, patched, &to_overlay, out);
  LocateMatches(image, bytes, matches, to_overlay, patched, out);
  return true;
}

// --- The DLLs beside it --------------------------------------------------

// Reads a DLL beside the software; an error line and false when it can't
// be used at all.
bool ReadDll(const ZamocheckIo& io, const std::string& directory, const char* name, PeImage* image, Lines* out) {
  const std::string path = Joined(directory, name);
  std::string bytes, why, error;
  switch (ReadInput(io, path, &bytes, &why)) {
    case kFileMissing:
      out->Error(EscapeControlBytes(path) + " is missing: the patched software will not start without it");
      return false;
    case kFileNotRead:
      out->Error(EscapeControlBytes(why));
      return false;
    case kFileRead:
      break;
  }
  if (!ReadPeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, &error)) {
    out->Error(EscapeControlBytes(path) + " is not a 32-bit DLL: " + EscapeControlBytes(error));
    return false;
  }
  if (!image->is_dll) {
    out->Error(EscapeControlBytes(path) + " is a program, not a DLL");
    return false;
  }
  return true;
}

std::vector<std::string> NamesImportedFrom(const PeImage& image, const char* dll) {
  std::vector<std::string> names;
  for (const PeImport& import : image.imports) {
    if (!SameName(import.dll.text, dll)) continue;
    for (const PeImportedFunction& f : import.functions) {
      if (!f.by_ordinal) names.push_back(f.name.text);
    }
  }
  return names;
}

void CheckExports(const ZamocheckIo& io, const std::string& directory, const char* dll, FindingKind missing_kind,
                  const std::vector<std::string>& needed, bool needed_known, Lines* out) {
  PeImage image;
  if (!ReadDll(io, directory, dll, &image, out)) return;
  std::set<std::string> exported;
  for (const PeName& name : image.exports) exported.insert(name.text);
  size_t missing = 0;
  for (const std::string& name : needed) {
    if (exported.count(name)) continue;
    ++missing;
    out->Add(kLevelError, missing_kind,
             std::string(dll) + " does not export " + EscapeControlBytes(name) +
                 ", which zamow32.dll imports: zamow32.dll will not load, and the patched software will not start");
  }
  if (missing == 0 && needed_known) {
    out->Ok(std::string(dll) + " exports all " + std::to_string(needed.size()) +
            " functions that zamow32.dll imports from it");
  } else if (missing == 0) {
    out->Ok(std::string(dll) + " is a DLL");
  }
}

// zamow32.dll first: what it imports is what the other two must export.
void CheckDlls(const ZamocheckIo& io, const std::string& directory, Lines* out) {
  PeImage overlay;
  std::vector<std::string> from_library, from_freetype;
  bool known = ReadDll(io, directory, kOverlayLibrary, &overlay, out);
  if (known) {
    from_library = NamesImportedFrom(overlay, kVideoLibrary);
    from_freetype = NamesImportedFrom(overlay, kFreetypeLibrary);
    out->Ok(std::string(kOverlayLibrary) + " imports " + std::to_string(from_library.size()) + " functions from " +
            kVideoLibrary + " and " + std::to_string(from_freetype.size()) + " from " + kFreetypeLibrary);
  } else {
    // Without it, the one list says what it imports from the video library.
    for (const std::string& name : DecoratedNames(kApplyWords.search)) from_library.push_back(name);
  }
  CheckExports(io, directory, kVideoLibrary, kVideoExportMissing, from_library, true, out);
  CheckExports(io, directory, kFreetypeLibrary, kFreetypeExportMissing, from_freetype, known, out);
}

// --- The font and the subtitles ------------------------------------------

// The one call of subcheck's engine: the warnings it finds in one subtitle
// file, with the font at `font_path`. False with `error` set when it
// couldn't check the file.
bool CountSubtitleWarnings(const std::string& font_path, const std::string& path, size_t* warnings,
                           std::string* error) {
  SubcheckOptions options = DefaultSubcheckOptions();
  options.font_path = font_path;
  FileReport report;
  CheckResult result = CheckFileAsAtLoad(options, path, &report);
  if (result != kChecked) {
    *error = report.error;
    return false;
  }
  *warnings = report.findings.size();
  return true;
}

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

void CheckSubtitles(const ZamocheckIo& io, const std::string& directory, Lines* out) {
  const std::string font_path = Joined(directory, kFontFile);
  std::string bytes, why;
  FileRead read = ReadInput(io, font_path, &bytes, &why);
  FT_Error font_error = 0;
  if (read == kFileMissing) {
    out->Warning(EscapeControlBytes(font_path) + " is missing: the movies will play without subtitles");
    return;
  }
  if (read == kFileNotRead) {
    out->Warning(EscapeControlBytes(why) + ": the movies will play without subtitles");
    return;
  }
  if (!OpensAsFont(bytes, &font_error)) {
    out->Warning(EscapeControlBytes(font_path) + " does not open as a font (FreeType error " + std::to_string(font_error) +
                 "): the movies will play without subtitles");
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
    const std::string shown = EscapeControlBytes(directory + "/" + subtitle.lexically_relative(folder).generic_u8string());
    size_t warnings = 0;
    std::string error;
    if (!CountSubtitleWarnings(font_path, subtitle.u8string(), &warnings, &error)) {
      out->Warning(shown + ": subcheck cannot check it (" + EscapeControlBytes(error) + "): its movie may play without subtitles");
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

bool ReadFromDisk(const std::string& path, std::string* bytes, bool* missing, std::string* error) {
  std::error_code failed;
  const fs::path name = fs::u8path(path);
  *missing = !fs::exists(name, failed) && !failed;
  if (*missing) return false;
  if (fs::is_directory(name, failed)) {
    *error = path + " is a directory";
    return false;
  }
  return ReadWholeFile(path, *bytes, *error);
}

// Every check, in the order of the report.
void CheckAll(const ZamocheckIo& io, const std::string& directory, const std::string& binary,
              SoftwareReport* report, Lines* out) {
  char path[kPathBufferBytes];
  if (!JoinPath(path, directory.c_str(), binary.c_str())) {
    report->binary = directory + "/" + binary;
    out->Error(EscapeControlBytes(report->binary) + ": longer than the patcher's " + std::to_string(kPathBufferBytes - 1) +
               " characters");
    return;
  }
  report->binary = path;
  std::string bytes, why;
  switch (ReadInput(io, path, &bytes, &why)) {
    case kFileMissing:
      out->Error(EscapeControlBytes(path) + ": no such file");
      return;
    case kFileNotRead:
      out->Error(EscapeControlBytes(why));
      return;
    case kFileRead:
      break;
  }
  if (!CheckProgram(path, bytes, report, out)) return;
  CheckDlls(io, directory, out);
  CheckSubtitles(io, directory, out);
}

}  // namespace

const ZamocheckIo kFileZamocheckIo = {ReadFromDisk};

MatchPlaces IndexMatchPlaces(const PeImage& image, const std::vector<bool>& to_overlay) {
  struct Name {
    uint64_t first, end;
  };
  std::vector<Name> names;
  for (size_t i = 0; i < image.imports.size(); ++i) {
    if (!to_overlay[i]) continue;
    const PeImport& import = image.imports[i];
    names.push_back({import.dll.offset, import.dll.offset + import.dll.text.size()});
    for (const PeImportedFunction& f : import.functions) {
      if (!f.by_ordinal) names.push_back({f.name.offset, f.name.offset + f.name.text.size()});
    }
  }
  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) { return a.first < b.first; });
  MatchPlaces places;
  uint64_t furthest = 0;
  for (const Name& name : names) {
    furthest = std::max(furthest, name.end);
    places.name_firsts.push_back(name.first);
    places.furthest_ends.push_back(furthest);
  }
  places.sections = IndexSections(image.sections);
  places.sections_end = 0;
  for (const PeSection& section : image.sections) {
    places.sections_end = std::max(places.sections_end, uint64_t(section.raw_offset) + section.raw_size);
  }
  return places;
}

MatchPlace PlaceOfMatch(const PeImage& image, const MatchPlaces& places, uint64_t start) {
  // The names that begin at or before the match hold it if the furthest of
  // their ends reaches its end.
  auto after = std::upper_bound(places.name_firsts.begin(), places.name_firsts.end(), start);
  if (after != places.name_firsts.begin() &&
      places.furthest_ends[size_t(after - places.name_firsts.begin()) - 1] >= start + kPatchWordLetters) {
    return {kMatchInImportNames, kNoSection};
  }
  const size_t section = SectionHolding(places.sections.in_file, start);
  if (section != kNoSection) return {kMatchInSection, section};
  if (start < image.headers_size) return {kMatchInHeaders, kNoSection};
  if (start < places.sections_end) return {kMatchBetweenSections, kNoSection};
  return {kMatchAfterSections, kNoSection};
}

void CheckSoftware(const ZamocheckIo& io, const std::string& directory, const std::string& binary,
                   SoftwareReport* report) {
  *report = SoftwareReport{};
  Lines out = {&report->lines, {}};
  CheckAll(io, directory, binary, report, &out);
  out.Finish();
}

Verdict VerdictOf(const SoftwareReport& report) {
  Verdict verdict = kVerdictStarts;
  for (const ReportLine& line : report.lines) {
    if (line.level == kLevelError) return kVerdictWillNotStart;
    if (line.level == kLevelWarning) verdict = kVerdictStartsWithWarnings;
  }
  return verdict;
}

int ExitStatusOf(Verdict verdict) {
  switch (verdict) {
    case kVerdictStarts:
      return kExitClean;
    case kVerdictStartsWithWarnings:
      return kExitFindings;
    case kVerdictWillNotStart:
      break;
  }
  return kExitFailed;
}
