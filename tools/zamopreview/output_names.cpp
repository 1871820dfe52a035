// That every output of a run names a file of its own: -o, each page of
// --sheet and each still of --stills, compared as the inputs are (links,
// "./", letter case where the platform disregards it), whether the files
// exist yet or not.
#include <string>
#include <vector>

#include "outputs.h"
#include "tools/common/io/output_file.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

// A still's name, as StillPath makes it: "frame-" and at least this many
// digits, then ".png".
const char kStillPrefix[] = "frame-";
const char kStillExtension[] = ".png";
const size_t kStillDigits = 6;

bool AllDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Names as OutputPlace holds them: folded where the platform folds letter
// case, and the patterns above are in lower case, as folding makes them.
bool IsStillName(const std::string& name) {
  const size_t prefix = sizeof kStillPrefix - 1;
  if (name.compare(0, prefix, kStillPrefix) != 0 || !EndsWith(name, kStillExtension)) return false;
  const size_t digits_end = name.size() - (sizeof kStillExtension - 1);
  return digits_end >= prefix + kStillDigits && AllDigits(name, prefix, digits_end);
}

// A name split at its extension's dot: a dot that begins the name starts none.
void SplitExtension(const std::string& name, std::string& stem, std::string& extension) {
  const size_t dot = name.rfind('.');
  const bool has = dot != std::string::npos && dot > 0;
  stem = has ? name.substr(0, dot) : name;
  extension = has ? name.substr(dot) : std::string();
}

// The page of the sheet `sheet` that `name` is (1 for the sheet's own name,
// N for "<stem>-N<extension>"), or 0 when it is none.
unsigned long PageNamed(const std::string& name, const std::string& sheet) {
  if (name == sheet) return 1;
  std::string stem, extension;
  SplitExtension(sheet, stem, extension);
  if (name.size() <= stem.size() + 1 + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
      name[stem.size()] != '-' || !EndsWith(name, extension))
    return 0;
  const size_t from = stem.size() + 1, to = name.size() - extension.size();
  // Page numbers are written without leading zeros, from 2.
  if (!AllDigits(name, from, to) || name[from] == '0' || to - from > 9) return 0;
  const unsigned long page = std::stoul(name.substr(from, to - from));
  return page >= 2 ? page : 0;
}

// Whether a page of the sheet `sheet` may take a still's name: the sheet's
// own name is one, or its stem is "frame" (whose pages from 100000 on are).
bool PagesMeetStills(const std::string& sheet) {
  if (IsStillName(sheet)) return true;
  std::string stem, extension;
  SplitExtension(sheet, stem, extension);
  return stem + "-" == kStillPrefix && extension == kStillExtension;
}

const char kOwnName[] = "; give each output a name of its own";

}  // namespace

bool CheckOutputNames(const std::string& output, const std::string& sheet, const std::string& stills,
                      const std::vector<std::string>& inputs, std::string& error) {
  const OutputPlace movie = PlaceOfOutput(output), pages = PlaceOfOutput(sheet);
  // Any still stands for them all: they share a directory and a pattern.
  const OutputPlace still = PlaceOfOutput(StillPath(stills, 1));
  if (!output.empty() && !sheet.empty()) {
    const unsigned long page = SameFile(movie, pages)        ? 1
                               : SameDirectory(movie, pages) ? PageNamed(movie.names.back(), pages.names.back())
                                                             : 0;
    if (page == 1) {
      error = "-o " + output + " and --sheet " + sheet + " name one file" + kOwnName;
      return false;
    }
    if (page) {
      error = "-o " + output + " is the name of page " + std::to_string(page) + " of --sheet " + sheet + kOwnName;
      return false;
    }
  }
  if (!stills.empty() && !sheet.empty() && SameDirectory(pages, still) && PagesMeetStills(pages.names.back())) {
    error = "--sheet " + sheet + " would be written among the stills of --stills " + stills +
            " under a still's name (frame-NNNNNN.png)" + kOwnName;
    return false;
  }
  if (!stills.empty()) {
    for (const std::string& input : inputs) {
      const OutputPlace read = PlaceOfOutput(input);
      if (SameDirectory(read, still) && IsStillName(read.names.back())) {
        error = "--stills " + stills + " would write a still over the input " + input + "; nothing written";
        return false;
      }
    }
  }
  return true;
}

}  // namespace zamo::zamopreview
