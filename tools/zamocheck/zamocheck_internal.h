// What zamocheck's files and its tests share: the report's records, the
// checks that fill them in the report's order (program.cpp, libraries.cpp,
// subtitles.cpp, driven by checks.cpp), what those checks share, and where
// a match of the patcher's scan lies in the software, as the report names it.
//
// Glossary
//   the software       the program the patcher is run on (the binary)
//   unpatched          it imports the video library, binkw32.dll
//   patched            it imports the overlay, zamow32.dll
//   match              four bytes that the patcher's scan replaces
//   line               one finding of the report: ok, warning or error
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "pe_image.h"
#include "zamocheck.h"

namespace zamo {
struct CodePage;
}  // namespace zamo

namespace zamo {
struct ProbeRecord;
}  // namespace zamo

namespace zamo::zamocheck {

// --- The report --------------------------------------------------------

enum LineLevel { kLevelOk, kLevelWarning, kLevelError };

struct ReportLine {
  LineLevel level;
  std::string text;  // one line; bytes of names and paths, controls shown as \xNN
};

enum SoftwareState { kStateUnknown, kStateUnpatched, kStatePatched };

enum Verdict { kVerdictStarts, kVerdictStartsWithWarnings, kVerdictWillNotStart };

struct SoftwareReport {
  std::string binary;  // the binary's path, joined to the directory as the patcher joins it
  SoftwareState state;
  std::vector<ReportLine> lines;  // in the order of the checks
  size_t subtitled_movies;        // movies whose subtitle file shows a cue
};

// How the subtitle files are checked, as for subcheck and subconv.
struct SubtitleOptions {
  // The page the subtitle files are in, which the commands the report
  // suggests name: --codepage, else the one the installed font records
  // (ResolveCodePage); null: neither, each byte the character of its code.
  const CodePage* code_page;
  std::string code_page_name;  // code_page's name; empty when it is null
  const CodePage* given_page;  // --codepage; null: not given
  const CodePage* font_page;   // what the installed font records; null: nothing (or no font)
  std::string fps;             // the movie's frame rate as given; empty: none given
  double frames_per_second;    // 0: each file's frame-rate line
  // --probe: the probe's record, each movie checked at the geometry the
  // software copied it at, and the record's path as given; null: none.
  const ProbeRecord* probe;
  std::string probe_path;
};

// The installed font (subfont.ttf in `directory`) read for the page it
// records, and the page of `options` settled from it and --codepage.
void ResolveCodePage(const ZamocheckIo& io, const std::string& directory, SubtitleOptions* options);

// Runs every check on `directory`/`binary` and fills `report`.
void CheckSoftware(const ZamocheckIo& io, const std::string& directory, const std::string& binary,
                   const SubtitleOptions& subtitles, SoftwareReport* report);

Verdict VerdictOf(const SoftwareReport& report);
ExitStatus ExitStatusOf(Verdict verdict);

// The report as lines ("zamocheck: ok: ...", then the verdict), and as one
// JSON document with the same content.
std::string FormatReportText(const SoftwareReport& report);
std::string FormatReportJson(const SoftwareReport& report);

// --- What the checks share ---------------------------------------------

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
  kMovieWithoutSubtitles,
  kSubtitleSource,
  kSubtitleOfNoMovie,
  kMovieNotRead,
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
struct ReportLines {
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

  // Writes the "... and N more like it" lines; once, after the last check.
  void Finish();
};

// "directory/name" as the patcher joins it; empty when it doesn't fit.
std::string Joined(const std::string& directory, const char* name);

// A file beside the software, read whole.
enum FileRead { kFileRead, kFileMissing, kFileNotRead };

// Reads `path` through `io`; `why` is set when the result is kFileNotRead.
FileRead ReadInput(const ZamocheckIo& io, const std::string& path, std::string* bytes, std::string* why);

// Whether a name of the image is `b`, letter case aside, as the loader compares DLL names.
bool SameName(const std::string& a, const char* b);

// "_<word><Fn>@<bytes>" for each of the 41 functions of the video library.
std::set<std::string> DecoratedNames(const char* word);

// --- The checks, in the order of the report -----------------------------

// The software itself: a program that imports the video library or the
// overlay, what it imports, and where the patch writes into it. Sets the
// report's state. Returns false when the other checks have nothing to go on.
bool CheckProgram(const std::string& path, const std::string& bytes, SoftwareReport* report, ReportLines* out);

// The three DLLs beside the software, zamow32.dll first: what it imports is
// what the other two must export.
void CheckDlls(const ZamocheckIo& io, const std::string& directory, ReportLines* out);

// The font beside the software, then subcheck's findings in the subtitle
// file of each movie under `directory`, the subtitle sources beside a movie
// that the overlay doesn't read, and the subtitle files of no movie.
// Returns the movies whose subtitle file shows a cue.
size_t CheckSubtitles(const ZamocheckIo& io, const std::string& directory, const SubtitleOptions& options,
                      ReportLines* out);

// The edit distance of `a` and `b`: the fewest bytes inserted, removed or
// replaced to make one the other.
size_t EditDistance(const std::string& a, const std::string& b);

// --- Where a match lies --------------------------------------------------

enum MatchPlaceKind {
  kMatchInImportNames,    // in a name of an import that leads to the overlay: expected
  kMatchInSection,        // in a section's bytes, outside those names
  kMatchInHeaders,        // in no section, within the headers
  kMatchBetweenSections,  // in no section, before the end of some section's bytes
  kMatchAfterSections,    // behind every section's bytes
};

struct MatchPlace {
  MatchPlaceKind kind;
  size_t section;  // the section's table index when kMatchInSection, else kNoSection
};

// The software's names and sections, sorted once so that each match is
// placed by binary searches.
struct MatchPlaces {
  std::vector<uint64_t> name_firsts;    // the first byte of each name, ascending
  std::vector<uint64_t> furthest_ends;  // [i]: the furthest end of the names up to name_firsts[i]
  PeSectionIndex sections;
  uint64_t sections_end;  // the furthest end of any section's bytes, empty ones too
};

// `to_overlay[i]` tells whether image.imports[i] leads to the overlay once
// patched; the names of those imports are where matches are expected.
MatchPlaces IndexMatchPlaces(const PeImage& image, const std::vector<bool>& to_overlay);

// Where the match of kPatchWordLetters bytes at `start` lies: inside one
// name of the imports that lead to the overlay, else the first section in
// table order whose bytes hold `start`, else the headers, between sections
// or after them. `places` is IndexMatchPlaces(image, ...).
MatchPlace PlaceOfMatch(const PeImage& image, const MatchPlaces& places, uint64_t start);

}  // namespace zamo::zamocheck
