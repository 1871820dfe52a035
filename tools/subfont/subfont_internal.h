// What subfont's files and its tests share: the font maker.
//
// subfont's work: a copy of a TrueType font whose Unicode map sends each byte
// of an 8-bit code page to the glyph of the character the byte stands for.
//
// The overlay hands every byte of a cue's text to the font's Unicode map as
// if the byte were a character code, so with such a font byte 0xA5 of a
// windows-1250 text shows the glyph of U+0104 instead of that of U+00A5.
#pragma once

#include <string>

#include "subfont.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/text/code_pages.h"

namespace zamo::subfont {

// The bytes that the made font maps: the printable range of the overlay's
// 8-bit text. Bytes below 0x20 are control codes and never drawn.
enum : unsigned { kFirstMappedByte = 0x20, kLastMappedByte = 0xFF };

enum FontMakerStatus {
  kFontMade = kExitClean,            // every character of the code page has its glyph
  kFontMadeLacking = kExitFindings,  // written, but some characters lack a glyph (listed)
  kFontFailed = kExitFailed,         // nothing written: unreadable input or unwritable output
};

// Reads the font at `in_path` with FreeType and writes to `out_path` its
// tables unchanged except for a new 'cmap' (one format-4 subtable, platform
// 3, encoding 1) and a 'name' whose family, full, unique and PostScript
// names carry the code page's name; the table directory, the checksums and
// head's checkSumAdjustment are computed anew. Each table is copied as
// FreeType reads it in the input. Refused (kFontFailed), with the table
// named, when the file holds less than its table directory lists, a table
// lies outside the file, shares bytes with another or comes twice, or a
// number of the new tables does not fit its field; and when FreeType, reading
// the made font, does not find for each byte the glyph that it finds in the
// input for the byte's character. Appends one line per problem (a character
// the input lacks, a failure) to `report`. Both files go through `io`.
FontMakerStatus MakeCodePageFont(const FileIo& io, const CodePage& page, const char* in_path, const char* out_path,
                                 std::string& report);

// The same for a font held in memory, for the fuzz harness: the made font in
// `made` (empty when it failed), `name` naming the input in `report`.
FontMakerStatus MakeCodePageFontInMemory(const CodePage& page, const std::string& font, const char* name,
                                         std::string& made, std::string& report);

}  // namespace zamo::subfont
