// The software itself: whether it is a program that imports the video
// library or the overlay, what it imports, and where the patch writes.
//
// What the patch will change is not guessed from the import table: the
// patcher's own scan runs over the software's bytes, its replacement is
// written into a copy, and the copy is read again as the loader would read
// the patched file. So a name that the scan misses, or one it changes in
// another DLL's import, shows as what it will be.
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "patcher/install.h"
#include "patcher/patch_scan.h"
#include "pe_image.h"
#include "tools/common/text/string_format.h"
#include "zamocheck_internal.h"

namespace zamo::zamocheck {

namespace {

// Bytes shown on each side of a match outside the import names.
const size_t kContextBytes = 16;

// Where the patcher's scan finds `word` in `bytes`: the offset of each
// match's first byte, in file order.
std::vector<uint64_t> FindMatches(const std::string& bytes, const char* word) {
  std::vector<uint64_t> starts;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  uint32_t matched = 0;
  for (size_t from = 0; from < bytes.size();) {
    size_t end = patcher::FindMatchEnd(data, bytes.size(), from, word, &matched);
    if (end >= bytes.size()) break;
    starts.push_back(end + 1 - patcher::kPatchWordLetters);
    from = end + 1;
  }
  return starts;
}

std::string PlaceText(const PeImage& image, const MatchPlace& place) {
  switch (place.kind) {
    case kMatchInSection: return "in section " + EscapeControlBytes(image.sections[place.section].name);
    case kMatchInHeaders: return "in the headers";
    case kMatchBetweenSections: return "between sections";
    case kMatchInImportNames:
    case kMatchAfterSections: break;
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
  uint64_t end = std::min<uint64_t>(high, start + patcher::kPatchWordLetters + kContextBytes);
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
                        const std::set<std::string>& exports, size_t* functions, ReportLines* out) {
  const std::string consequence = patched ? "it will not start" : "patched, it would not start";
  for (size_t j = 0; j < as_loaded.functions.size(); ++j) {
    const PeImportedFunction& loaded = as_loaded.functions[j];
    const PeImportedFunction& imported = as_imported.functions[j];
    ++*functions;
    if (loaded.by_ordinal) {
      out->Add(kLevelError, kImportByNumber,
               "the software imports function number " + std::to_string(loaded.ordinal) + " of " +
                   EscapeControlBytes(as_imported.dll.text) +
                   " by number, not by name; zamow32.dll numbers its functions " + "in another order: " + consequence);
    } else if (!exports.count(loaded.name.text)) {
      out->Add(kLevelError, kImportNotProvided,
               "the software imports " + EscapeControlBytes(imported.name.text) +
                   ", which zamow32.dll does not provide: " + consequence);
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
                  ReportLines* out) {
  const std::set<std::string> exports = DecoratedNames(patcher::kApplyWords.replacement);
  size_t functions = 0, lines_before = out->lines->size();
  for (size_t i = 0; i < image.imports.size(); ++i) {
    const PeImport& imported = image.imports[i];
    const PeImport& as_loaded = loaded.imports[i];
    (*to_overlay)[i] = SameName(as_loaded.dll.text, patcher::kOverlayLibraryFile);
    if ((*to_overlay)[i]) {
      CheckOverlayImport(imported, as_loaded, patched, exports, &functions, out);
      continue;
    }
    if (SameName(imported.dll.text, patcher::kVideoLibraryFile)) {
      out->Add(kLevelError, kVideoImportMisnamed,
               "patched, the software would import " + EscapeControlBytes(as_loaded.dll.text) + " in place of " +
                   EscapeControlBytes(imported.dll.text) + ", not zamow32.dll: it would not start");
      continue;
    }
    // Another DLL's import, which the patch must leave alone.
    if (as_loaded.dll.text != imported.dll.text) {
      out->Add(kLevelError, kOtherImportRenamed,
               "the patch would change the software's import of " + EscapeControlBytes(imported.dll.text) +
                   " into one of " + EscapeControlBytes(as_loaded.dll.text) + ": patched, it would not start");
    }
    for (size_t j = 0; j < imported.functions.size(); ++j) {
      const PeImportedFunction& before = imported.functions[j];
      const PeImportedFunction& after = as_loaded.functions[j];
      if (!before.by_ordinal && before.name.text != after.name.text) {
        out->Add(kLevelError, kOtherFunctionRenamed,
                 "the patch would change the software's import " + EscapeControlBytes(before.name.text) + " of " +
                     EscapeControlBytes(imported.dll.text) + " into " + EscapeControlBytes(after.name.text) +
                     ": patched, it would not start");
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
                   const std::vector<bool>& to_overlay, bool patched, ReportLines* out) {
  const MatchPlaces places = IndexMatchPlaces(image, to_overlay);
  size_t in_names = 0;
  for (uint64_t start : matches) in_names += PlaceOfMatch(image, places, start).kind == kMatchInImportNames;
  if (in_names > 0) {
    out->Ok(std::string(patched ? "the revert (-u) would change " : "the patch will change ") +
            std::to_string(in_names) + " places in the import names" +
            (in_names == matches.size() ? ", and nothing else" : ""));
  }
  const patcher::PatchWords& words = patched ? patcher::kRevertWords : patcher::kApplyWords;
  const std::string change =
      std::string(patched ? "the revert (-u) would change it to \"" : "the patch would change it to \"") +
      words.replacement + "\" too";
  for (uint64_t start : matches) {
    const MatchPlace place = PlaceOfMatch(image, places, start);
    if (place.kind == kMatchInImportNames || out->Hides(kMatchOutsideNames)) continue;
    // A match is four letters, so it can be shown as it stands.
    out->Show(kLevelWarning, kMatchOutsideNames,
              "\"" + bytes.substr(start, patcher::kPatchWordLetters) + "\" at file offset " + Hex(start) + " " +
                  PlaceText(image, place) + ", outside the import names: " + change + ": \"" +
                  Context(image, place, bytes, start) + "\"");
  }
}

}  // namespace

bool CheckProgram(const std::string& path, const std::string& bytes, SoftwareReport* report, ReportLines* out) {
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
    imports_library = imports_library || SameName(import.dll.text, patcher::kVideoLibraryFile);
    imports_overlay = imports_overlay || SameName(import.dll.text, patcher::kOverlayLibraryFile);
  }
  if (!imports_library && !imports_overlay) {
    out->Error(EscapeControlBytes(path) + " imports neither binkw32.dll nor zamow32.dll: nothing to patch");
    return false;
  }
  const bool patched = !imports_library;
  report->state = patched ? kStatePatched : kStateUnpatched;
  out->Ok(EscapeControlBytes(path) +
          (patched ? " imports zamow32.dll: it is patched" : " imports binkw32.dll: it is not patched yet"));

  // The software as the loader will read it: the patched copy, or the file
  // itself once it is patched. What the scan finds is what the next run of
  // the patcher replaces: the patch, or on a patched file its revert.
  const std::vector<uint64_t> matches =
      FindMatches(bytes, (patched ? patcher::kRevertWords : patcher::kApplyWords).search);
  PeImage loaded = image;
  if (!patched) {
    std::string copy = bytes;
    for (uint64_t start : matches) memcpy(&copy[start], patcher::kApplyWords.replacement, patcher::kPatchWordLetters);
    if (!ReadPeImage(reinterpret_cast<const uint8_t*>(copy.data()), copy.size(), &loaded, &error)) {
      out->Error("patched, " + EscapeControlBytes(path) +
                 " would no longer be a program: " + EscapeControlBytes(error));
      return true;
    }
    if (!SameShape(image, loaded)) {
      out->Error("patched, the import directory of " + EscapeControlBytes(path) +
                 " would hold other entries: " + "the patch changes more than names there");
      return true;
    }
  }
  std::vector<bool> to_overlay(image.imports.size(), false);
  CheckImports(image, loaded, patched, &to_overlay, out);
  LocateMatches(image, bytes, matches, to_overlay, patched, out);
  return true;
}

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
      places.furthest_ends[size_t(after - places.name_firsts.begin()) - 1] >= start + patcher::kPatchWordLetters) {
    return {kMatchInImportNames, kNoSection};
  }
  const size_t section = SectionHolding(places.sections.in_file, start);
  if (section != kNoSection) return {kMatchInSection, section};
  if (start < image.headers_size) return {kMatchInHeaders, kNoSection};
  if (start < places.sections_end) return {kMatchBetweenSections, kNoSection};
  return {kMatchAfterSections, kNoSection};
}

}  // namespace zamo::zamocheck
