// The DLLs beside the software: zamow32.dll, and the exports of binkw32.dll
// and freetype6.dll that it imports.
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

// Reads a DLL beside the software; an error line and false when it can't
// be used at all.
bool ReadDll(const ZamocheckIo& io, const std::string& directory, const char* name, PeImage* image, ReportLines* out) {
  const std::string path = Joined(directory, name);
  std::string bytes, why, error;
  // Each way to fail adds exactly one error line here, so callers just stop on false.
  switch (ReadInput(io, path, &bytes, &why)) {
    case kFileMissing:
      out->Error(EscapeControlBytes(path) + " is missing: the patched software will not start without it");
      return false;
    case kFileNotRead: out->Error(EscapeControlBytes(why)); return false;
    case kFileRead: break;
  }
  if (!ReadPeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, &error)) {
    out->Error(EscapeControlBytes(path) + " is not a 32-bit DLL: " + EscapeControlBytes(error));
    return false;
  }
  // ReadPeImage accepts programs as well as DLLs, so the flag from the file header has to be
  // tested separately.
  if (!image->is_dll) {
    out->Error(EscapeControlBytes(path) + " is a program, not a DLL");
    return false;
  }
  return true;
}

// Collects from every import entry that names the DLL, ignoring case, in table order. Functions
// imported by ordinal have no name to compare and are left out, so they are not in the counts
// reported either.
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

// Looks up each needed name among the DLL's exports, by exact spelling including case.
// `needed_known` tells an empty list that was really read from one that could not be: only a known
// list earns the "exports all" line.
void CheckExports(const ZamocheckIo& io, const std::string& directory, const char* dll, FindingKind missing_kind,
                  const std::vector<std::string>& needed, bool needed_known, ReportLines* out) {
  PeImage image;
  // ReadDll has already reported the reason.
  if (!ReadDll(io, directory, dll, &image, out)) return;
  std::set<std::string> exported;
  for (const PeName& name : image.exports) exported.insert(name.text);
  size_t missing = 0;
  for (const std::string& name : needed) {
    if (exported.count(name)) continue;
    ++missing;
    // Added under a kind, unlike the other errors here, so that a long run of missing exports can
    // be summed up by ReportLines::Finish.
    out->Add(kLevelError, missing_kind,
             std::string(dll) + " does not export " + EscapeControlBytes(name) +
                 ", which zamow32.dll imports: zamow32.dll will not load, and the patched software will not start");
  }
  // With 12 known names and none missing the line says "exports all 12 functions"; with an unknown
  // list it claims no more than that the file is a DLL.
  if (missing == 0 && needed_known) {
    out->Ok(std::string(dll) + " exports all " + std::to_string(needed.size()) +
            " functions that zamow32.dll imports from it");
  } else if (missing == 0) {
    out->Ok(std::string(dll) + " is a DLL");
  }
}

}  // namespace

void CheckDlls(const ZamocheckIo& io, const std::string& directory, ReportLines* out) {
  PeImage overlay;
  std::vector<std::string> from_library, from_freetype;
  bool known = ReadDll(io, directory, patcher::kOverlayLibraryFile, &overlay, out);
  if (known) {
    from_library = NamesImportedFrom(overlay, patcher::kVideoLibraryFile);
    from_freetype = NamesImportedFrom(overlay, patcher::kFreetypeLibraryFile);
    out->Ok(std::string(patcher::kOverlayLibraryFile) + " imports " + std::to_string(from_library.size()) +
            " functions from " + patcher::kVideoLibraryFile + " and " + std::to_string(from_freetype.size()) +
            " from " + patcher::kFreetypeLibraryFile);
  } else {
    // Without it, the one list says what it imports from the video library.
    for (const std::string& name : DecoratedNames(patcher::kApplyWords.search)) from_library.push_back(name);
  }
  CheckExports(io, directory, patcher::kVideoLibraryFile, kVideoExportMissing, from_library, true, out);
  CheckExports(io, directory, patcher::kFreetypeLibraryFile, kFreetypeExportMissing, from_freetype, known, out);
}

}  // namespace zamo::zamocheck
