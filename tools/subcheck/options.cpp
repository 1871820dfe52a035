// subcheck's command line: the options, their defaults and their checks.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "code_pages.h"
#include "layout.h"
#include "overlay_state.h"
#include "subcheck.h"

namespace {

// Larger destinations than this are refused rather than allocated: no
// software's frame buffer comes near it.
const uint64_t kMaxDestinationBytes = uint64_t(1) << 30;
// The overlay keeps the height to 16 bits.
const uint32_t kMaxHeight = 65535;

// The defaults are written out here as text, so a change to kDefaultHeight or
// kDefaultBytesPerPixel has to be made here too.
const char kUsage[] =
    "usage: subcheck [options] FILE...\n"
    "Shows what the overlay does with each subtitle file: when each cue is drawn,\n"
    "its wrapped lines, and a warning for everything it shows otherwise than meant.\n"
    "  --height N     destination rows (default 480)\n"
    "  --pitch N      destination bytes per row (default 4 x the display width\n"
    "                 of that height; required for heights the overlay has no\n"
    "                 display width for)\n"
    "  --font FILE    the font (default subfont.ttf in the current directory)\n"
    "  --png DIR      write the destination on each shown cue's first frame\n"
    "  --json         print the report as one JSON document\n"
    "  --codepage CP  show the text decoded from code page CP (for a font made\n"
    "                 by subfont for it)\n"
    "Exit status: 0 nothing to warn about, 1 warnings, 2 an unreadable file or a\n"
    "wrong option.\n";

// A whole decimal number from 1 to `max`, or false.
bool ParseCount(const char* text, uint64_t max, uint32_t* value) {
  // strtoull would skip leading spaces and take a sign, turning "-1" into a huge number, so the
  // first character must be a digit.
  if (*text < '0' || *text > '9') return false;
  // strtoull sets errno on overflow but doesn't clear it on success, so an older error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  unsigned long long parsed = strtoull(text, &end, 10);
  // An `end` short of the terminator means trailing text, as in "480p". `max` must fit 32 bits for
  // the cast below to keep the value.
  if (errno != 0 || *end != '\0' || parsed == 0 || parsed > max) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

// The layout the overlay computes for this geometry, on a state of its own
// so that nothing of the tool's is touched. Its width is 0 when no pixel
// size divides the pitch.
uint16_t LayoutWidth(uint32_t pitch, uint32_t height) {
  OverlayState scratch = {};
  ComputeLayout(scratch, nullptr, pitch, height);
  uint16_t width = scratch.layout.width;
  ReleaseLineSet(scratch);
  return width;
}

}  // namespace

const char* UsageText() { return kUsage; }

// Reads the arguments in one pass, then checks what depends on several options together. False
// with an empty `error` means that help was asked for; false with a text means a mistake, and
// `options` may then be partly filled. A repeated option keeps its last value, while files add up
// in order.
bool ParseOptions(int argc, const char* const* argv, SubcheckOptions* options, std::string* error) {
  *options = SubcheckOptions{kDefaultHeight, 0, std::string(), std::string(), false, nullptr, {}};
  error->clear();
  bool pitch_given = false;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" and an empty argument count as files, and so does everything after "--": in "--
    // --json" the last is a file name.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      options->files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") return false;
    if (arg == "--json") {
      options->json = true;
      continue;
    }
    // The options with a value take it as the next argument or after "=".
    std::string name = arg, value;
    // Only the first "=" separates, so "--font=a=b.ttf" gives the value "a=b.ttf".
    size_t equals = arg.find('=');
    bool inline_value = equals != std::string::npos;
    if (inline_value) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    // Checked before a value is fetched, so an unknown option at the end isn't reported as lacking
    // one. A new option with a value must be added here and to the chain below, whose last branch
    // takes whatever is left as --codepage.
    if (name != "--height" && name != "--pitch" && name != "--font" && name != "--png" && name != "--codepage") {
      *error = "unknown option " + arg;
      return false;
    }
    if (!inline_value) {
      if (i + 1 >= argc) {
        *error = name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, even when it begins with "-".
      value = argv[++i];
    }
    if (name == "--height") {
      if (!ParseCount(value.c_str(), kMaxHeight, &options->height)) {
        *error = "--height " + value + ": not a number of rows from 1 to 65535";
        return false;
      }
    } else if (name == "--pitch") {
      if (!ParseCount(value.c_str(), UINT32_MAX, &options->pitch)) {
        *error = "--pitch " + value + ": not a number of bytes";
        return false;
      }
      pitch_given = true;
    } else if (name == "--font") {
      if (value.empty() || value.size() >= kFontPathBytes) {
        *error = "--font " + value + ": the overlay's font path holds 1 to 511 characters";
        return false;
      }
      options->font_path = value;
    } else if (name == "--png") {
      if (value.empty()) {
        *error = "--png needs a directory";
        return false;
      }
      options->png_dir = value;
    } else {
      options->code_page = FindCodePage(value.c_str());
      if (!options->code_page) {
        *error = "--codepage " + value + ": unknown; known are " + CodePageNames();
        return false;
      }
    }
  }

  // Waits until all arguments are read, because --height may come after other options and the
  // default pitch follows from it: a display width of 640 at 4 bytes per pixel gives 2560.
  if (!pitch_given) {
    uint16_t display_width = DisplayWidthForHeight(options->height, 0);
    if (display_width == 0) {
      *error = "--height " + std::to_string(options->height) +
               ": the overlay knows no display width for it, so --pitch is needed";
      return false;
    }
    options->pitch = kDefaultBytesPerPixel * display_width;
  }
  // Multiplied in 64 bits, as 131072 x 32768 would wrap to 0 in 32. Exactly 1 GiB still passes.
  if (uint64_t(options->pitch) * options->height > kMaxDestinationBytes) {
    *error = "--pitch " + std::to_string(options->pitch) + " at " + std::to_string(options->height) +
             " rows: a destination of more than 1 GiB";
    return false;
  }
  // Applies to a default pitch as well as a given one. A pitch of 2561, which neither 4, 3 nor 2
  // divides, ends here.
  if (LayoutWidth(options->pitch, options->height) == 0) {
    *error = "--pitch " + std::to_string(options->pitch) +
             ": the overlay finds no width for it (4, 3 or 2 bytes per pixel must divide it)";
    return false;
  }
  if (options->files.empty()) {
    *error = "no subtitle file given";
    return false;
  }
  return true;
}
