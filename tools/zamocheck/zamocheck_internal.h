// What zamocheck's checks decide inside, reached by its tests: where a match
// of the patcher's scan lies in the software, as the report names it.
#pragma once

#include <stdint.h>

#include <vector>

#include "pe_image.h"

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
  uint64_t sections_end;                // the furthest end of any section's bytes, empty ones too
};

// `to_overlay[i]` tells whether image.imports[i] leads to the overlay once
// patched; the names of those imports are where matches are expected.
MatchPlaces IndexMatchPlaces(const PeImage& image, const std::vector<bool>& to_overlay);

// Where the match of kPatchWordLetters bytes at `start` lies: inside one
// name of the imports that lead to the overlay, else the first section in
// table order whose bytes hold `start`, else the headers, between sections
// or after them. `places` is IndexMatchPlaces(image, ...).
MatchPlace PlaceOfMatch(const PeImage& image, const MatchPlaces& places, uint64_t start);
