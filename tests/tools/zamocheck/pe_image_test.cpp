// The PE reader on an image of the PE writer, read back whole, and on that
// image broken one field at a time: each gives an error that names the table.
// The section index against a walk of the table on random tables.
#include "tools/zamocheck/pe_image.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/pe_writer.h"

using namespace zamo::zamocheck;

namespace {

// Field offsets of the writer's images.
const size_t kMachineField = 68, kSectionCountField = 70, kMagicField = 88;
// The signature stands at 64, the machine after its 4 bytes at 68, and the optional header after
// the 20-byte file header at 88. Its data directories begin 96 bytes in, the export directory
// first: 88 + 96 = 184.
const size_t kExportDirectoryField = 184;

// The smallest contents that fill each table the tests break: an import by name, one by number
// ("#7"), a DLL name on both sides and two exports.
PeContents OneImportOneExport() {
  PeContents contents = {};
  contents.dll = true;
  contents.imports = {{"binkw32.dll", {"_BinkOpen@8", "#7"}}};
  contents.export_dll = "zamow32.dll";
  contents.exports = {"_ZamoClose@4", "_ZamoOpen@8"};
  contents.data = "some data";
  return contents;
}

// Writes the lowest byte first, as PE fields are stored: 0x00F00000 becomes 00 00 F0 00. The
// string must already hold the bytes at to at + 3, since nothing is appended.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
}

// Finds the section through the reader itself, so it is for undamaged images. An unknown name
// records a failure and returns 0, letting the caller run on with a wrong offset in a test that
// has already failed.
uint32_t SectionOffset(const std::string& image, const char* name) {
  PeImage read;
  std::string error;
  EXPECT_TRUE(ReadPeImage(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &read, &error));
  for (const PeSection& s : read.sections) {
    if (s.name == name) return s.raw_offset;
  }
  ADD_FAILURE() << "no section " << name;
  return 0;
}

bool Read(const std::string& bytes, PeImage* image, std::string* error) {
  return ReadPeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error);
}

TEST(PeImage, ReadsBackWhatTheWriterWrote) {
  const std::string bytes = WritePe(OneImportOneExport());
  PeImage image;
  std::string error;
  ASSERT_TRUE(Read(bytes, &image, &error)) << error;
  EXPECT_TRUE(image.is_dll);
  std::vector<std::string> sections;
  for (const PeSection& s : image.sections) sections.push_back(s.name);
  EXPECT_EQ(sections, (std::vector<std::string>{".text", ".rdata", ".idata", ".edata"}));
  ASSERT_EQ(image.imports.size(), 1u);
  EXPECT_EQ(image.imports[0].dll.text, "binkw32.dll");
  ASSERT_EQ(image.imports[0].functions.size(), 2u);
  EXPECT_EQ(image.imports[0].functions[0].name.text, "_BinkOpen@8");
  // "#7" in the writer's contents must come back as a number, without a name.
  EXPECT_TRUE(image.imports[0].functions[1].by_ordinal);
  EXPECT_EQ(image.imports[0].functions[1].ordinal, 7);
  EXPECT_EQ(image.export_dll.text, "zamow32.dll");
  ASSERT_EQ(image.exports.size(), 2u);
  EXPECT_EQ(image.exports[1].text, "_ZamoOpen@8");
  // Each name's offset is where its bytes stand in the file.
  for (const PeName* name : {&image.imports[0].dll, &image.imports[0].functions[0].name, &image.export_dll,
                             &image.exports[0], &image.exports[1]}) {
    EXPECT_EQ(bytes.compare(name->offset, name->text.size(), name->text), 0) << name->text;
  }
  const PeSectionIndex index = IndexSections(image.sections);
  EXPECT_EQ(SectionAtOffset(image, index, image.imports[0].dll.offset)->name, ".idata");
  // Offset 0 lies in the headers, which no section holds.
  EXPECT_EQ(SectionAtOffset(image, index, 0), nullptr);
}

TEST(PeImage, EachBrokenFieldGivesAnErrorNamingItsTable) {
  const std::string good = WritePe(OneImportOneExport());
  // The writer puts each directory at the start of its section, so field offsets can be added to
  // these. In .idata, +0 is the first entry's function list, +12 its DLL name, and +40, past two
  // 20-byte entries (the import and the closing empty one), the first function. In .edata, +24 is
  // the count of names.
  const uint32_t idata = SectionOffset(good, ".idata"), edata = SectionOffset(good, ".edata");
  // An RVA far beyond the small image's last section; the expected messages show it as 0xf00000.
  const uint32_t outside = 0x00F00000;
  // Each damage changes one thing in a fresh copy, and the error is the start of the expected
  // message. The 32516 entries come from setting the count's high byte to 0x7F over a low byte of
  // 4: 0x7F04.
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* error;
  } cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }, "DOS header: missing"},
      {"cut inside the DOS header", [](std::string& b) { b.resize(40); }, "DOS header: missing"},
      {"PE header offset past the end", [&](std::string& b) { Put32(b, 0x3C, outside); }, "PE header: missing"},
      {"64-bit optional header", [](std::string& b) { b[kMagicField + 1] = 0x02; }, "optional header: a 64-bit"},
      {"another machine",
       [](std::string& b) {
         // Low byte first: 0x64 then 0xAA reads as 0xAA64.
         b[kMachineField] = 0x64;
         b[kMachineField + 1] = char(0xAA);
       },
       "file header: machine 0xaa64"},
      {"more sections than the file holds", [](std::string& b) { b[kSectionCountField + 1] = 0x7F; },
       "section table: its 32516 entries run past the end of the file"},
      {"cut inside the section table", [](std::string& b) { b.resize(340); }, "section table:"},
      {"import directory outside the file", [](std::string& b) { Put32(b, kPeWriterImportDirectoryField, outside); },
       "import directory: entry 1 at RVA 0xf00000 lies outside the file"},
      {"DLL name outside the file", [&](std::string& b) { Put32(b, idata + 12, outside); },
       "import directory: entry 1's DLL name at RVA 0xf00000"},
      {"function list outside the file", [&](std::string& b) { Put32(b, idata, outside); },
       "import directory: entry 1's function list at RVA 0xf00000 runs outside the file"},
      {"function name outside the file", [&](std::string& b) { Put32(b, idata + 40, outside); },
       "import directory: function 1 of entry 1 has its name at RVA 0xf00000"},
      {"export directory outside the file", [](std::string& b) { Put32(b, kExportDirectoryField, outside); },
       "export directory: at RVA 0xf00000 it lies outside the file"},
      {"more export names than the table holds", [&](std::string& b) { Put32(b, edata + 24, 60000); },
       "export directory: its name table of 60000 entries"},
      // The name table follows the directory and the two functions' addresses.
      {"an export name outside the file", [&](std::string& b) { Put32(b, edata + 40 + 2 * 4, outside); },
       "export directory: name 1 at RVA 0xf00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.damage(bytes);
    PeImage image;
    std::string error;
    EXPECT_FALSE(Read(bytes, &image, &error));
    // Just the start is compared, so a message may go on with details the table above leaves out.
    EXPECT_EQ(error.substr(0, strlen(c.error)), c.error);
  }
}

// The plain look-ups: a walk of the table in its order, the first section
// that holds the place.
size_t FirstInFile(const std::vector<PeSection>& sections, uint64_t offset) {
  // The lower bound is tested first, so the subtraction can't wrap. The end is exclusive: a
  // section at 100 of 50 bytes holds 149 but not 150, and one of 0 bytes holds nothing.
  for (size_t i = 0; i < sections.size(); ++i) {
    if (offset >= sections[i].raw_offset && offset - sections[i].raw_offset < sections[i].raw_size) return i;
  }
  return kNoSection;
}

size_t FirstInMemory(const std::vector<PeSection>& sections, uint64_t rva) {
  for (size_t i = 0; i < sections.size(); ++i) {
    // A section whose virtual size is 0 takes up its raw size in memory, so the extent falls back
    // to that.
    const uint64_t extent = sections[i].virtual_size != 0 ? sections[i].virtual_size : sections[i].raw_size;
    if (rva >= sections[i].virtual_address && rva - sections[i].virtual_address < extent) return i;
  }
  return kNoSection;
}

// Tables as a hostile file may hold them: overlapping, nested, equal and
// empty sections, some reaching the end of the 32-bit range; every place
// on and beside each section's edges is looked up.
TEST(PeSectionIndex, FindsWhatAWalkOfTheTableFindsOnRandomTables) {
  // The fixed seed gives the same tables on each run, so a failure can be repeated from its table
  // number.
  std::mt19937 random(20261225);
  auto below = [&](uint32_t n) { return uint32_t(random() % n); };
  for (int table = 0; table < 500; ++table) {
    SCOPED_TRACE("table " + std::to_string(table));
    std::vector<PeSection> sections;
    // The count runs from 0 to 11, so the empty table is tried too.
    for (uint32_t i = 0, count = below(12); i < count; ++i) {
      // Places from a small range, so that sections often meet and overlap.
      PeSection s = {"s", below(2000), below(3) == 0 ? 0 : below(600), below(2000), below(3) == 0 ? 0 : below(600)};
      // So close to the top, start plus size can pass 32 bits; an index that added them in 32 bits
      // would wrap and give a different answer from the walk.
      if (below(10) == 0) s.virtual_address = UINT32_MAX - below(300);
      if (below(10) == 0) s.raw_offset = UINT32_MAX - below(300);
      // An exact copy of an earlier section: the look-up must still give the one that comes first
      // in the table.
      if (i > 0 && below(5) == 0) s = sections[below(i)];
      sections.push_back(s);
    }
    const PeSectionIndex index = IndexSections(sections);
    std::vector<uint64_t> places = {0, 1, UINT32_MAX, uint64_t(UINT32_MAX) + 1, uint64_t(UINT32_MAX) * 2};
    for (const PeSection& s : sections) {
      for (uint64_t edge : {uint64_t(s.raw_offset), uint64_t(s.raw_offset) + s.raw_size, uint64_t(s.virtual_address),
                            uint64_t(s.virtual_address) + s.virtual_size, uint64_t(s.virtual_address) + s.raw_size}) {
        // Tries the byte before, on and after the edge. An edge of 0 starts at 0, as 0 - 1 would
        // wrap to the largest 64-bit value and skip the loop.
        for (uint64_t place = edge > 0 ? edge - 1 : 0; place <= edge + 1; ++place) places.push_back(place);
      }
    }
    // Starts stay below 2000 and sizes below 600, so apart from the sections moved to the top,
    // 2600 covers their whole range and a little beyond.
    for (uint32_t k = 0; k < 50; ++k) places.push_back(below(2600));
    for (uint64_t place : places) {
      ASSERT_EQ(SectionHolding(index.in_file, place), FirstInFile(sections, place)) << "offset " << place;
      ASSERT_EQ(SectionHolding(index.in_memory, place), FirstInMemory(sections, place)) << "RVA " << place;
    }
  }
}

}  // namespace
