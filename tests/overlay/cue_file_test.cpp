// The subtitle file reader: cue lines, line ends and pieces as text mode
// reads them, the room the first reading counts, lookups, and what happens
// when the file changes between the readings or memory runs out.
#include "overlay/src/cue_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using namespace zamo::overlay;

using namespace std::string_literals;

namespace {

struct LoadedCue {
  int32_t start;
  int32_t end;
  std::string text;
  bool operator==(const LoadedCue& other) const {
    return start == other.start && end == other.end && text == other.text;
  }
};

void PrintTo(const LoadedCue& cue, std::ostream* out) {
  *out << "{" << cue.start << "}{" << cue.end << "}\"" << cue.text << "\"";
}

std::vector<LoadedCue> CuesOf(const CueTable& table) {
  std::vector<LoadedCue> cues;
  for (uint32_t i = 1; i <= table.count; ++i) {
    const Cue& cue = table.entries[i];
    cues.push_back({cue.start_frame, cue.end_frame, cue.text});
  }
  return cues;
}

// The file operations of the tests: the real ones, with reads that can be
// made short, an open that can fail or first rewrite the file, and an
// allocation that can fail.
struct FakeIo {
  size_t read_limit;       // bytes handed out per read call at most
  int open_that_fails;     // 1 = the first open; 0 = none
  int open_that_rewrites;  // the file gets `rewrite_bytes` before this open
  std::string rewrite_bytes;
  int allocation_that_fails;  // 1 = the first allocation; 0 = none
  int opens;
  int allocations;
};

FakeIo* Fake(void* context) { return static_cast<FakeIo*>(context); }

void* FakeOpen(void* context, const char* path) {
  FakeIo* fake = Fake(context);
  ++fake->opens;
  if (fake->opens == fake->open_that_fails) return nullptr;
  if (fake->opens == fake->open_that_rewrites) {
    FILE* out = fopen(path, "wb");
    fwrite(fake->rewrite_bytes.data(), 1, fake->rewrite_bytes.size(), out);
    fclose(out);
  }
  return kStdioCueFileIo.open(nullptr, path);
}

size_t FakeRead(void* context, void* file, void* buffer, size_t bytes) {
  const size_t limit = Fake(context)->read_limit;
  return kStdioCueFileIo.read(nullptr, file, buffer, bytes < limit ? bytes : limit);
}

void* FakeAllocate(void* context, size_t bytes) {
  FakeIo* fake = Fake(context);
  ++fake->allocations;
  if (fake->allocations == fake->allocation_that_fails) return nullptr;
  return malloc(bytes);
}

class CueFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }

  void ResetFake() { fake_ = FakeIo{SIZE_MAX, 0, 0, "", 0, 0, 0}; }

  // Writes `bytes` as the subtitle file and loads it through the fake.
  CueTable* Load(const std::string& bytes) { return LoadCueFile(dir_.Write("intro.bis", bytes).c_str(), &io_); }

  // Loads `bytes` and returns its cues; fails the test when there's no table.
  std::vector<LoadedCue> LoadCues(const std::string& bytes) {
    CueTable* table = Load(bytes);
    EXPECT_NE(table, nullptr);
    if (table == nullptr) return {};
    std::vector<LoadedCue> cues = CuesOf(*table);
    EXPECT_EQ(table->entries[0].start_frame, 0);
    EXPECT_EQ(table->entries[0].end_frame, 0);
    EXPECT_EQ(table->entries[0].text, nullptr);
    FreeCueTable(table);
    return cues;
  }

  ScopedTempDir dir_;
  FakeIo fake_;
  const CueFileIo io_ = {FakeOpen, FakeRead, kStdioCueFileIo.close, FakeAllocate, &fake_};
};

// --- One cue line, read as the whole line of a file -------------------------

struct CueLineCase {
  const char* line;
  LoadedCue cue;
};

void PrintTo(const CueLineCase& c, std::ostream* out) { *out << "\"" << c.line << "\""; }

class CueLineTest : public CueFileTest, public ::testing::WithParamInterface<CueLineCase> {};

TEST_P(CueLineTest, ReadsFramesAndText) {
  EXPECT_EQ(LoadCues(std::string(GetParam().line) + "\n"), std::vector<LoadedCue>{GetParam().cue});
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CueLineTest,
    ::testing::Values(CueLineCase{"{10}{20}Hello", {10, 20, "Hello"}}, CueLineCase{"{ 10}{+20} Hi", {10, 20, " Hi"}},
                      CueLineCase{"{10}Hello", {10, 0, ""}}, CueLineCase{"{1}{2}", {1, 2, ""}},
                      CueLineCase{"{1}{2}}x", {1, 2, "}x"}}, CueLineCase{"{1}{2}{3}Hi", {1, 2, "{3}Hi"}},
                      CueLineCase{"{}{}text", {0, 0, "text"}}, CueLineCase{"{1}}{2}x", {1, 0, "x"}},
                      CueLineCase{"{1}x{2}text", {1, 0, "text"}}, CueLineCase{"{", {0, 0, ""}},
                      CueLineCase{"{1}", {1, 0, ""}}, CueLineCase{"{1}{2}\xE9t\xE9  \t", {1, 2, "\xE9t\xE9  \t"}}));

// Numbers read as "{%d}{%d}" reads them in range, and saturate outside it.
INSTANTIATE_TEST_SUITE_P(
    FrameNumbers, CueLineTest,
    ::testing::Values(CueLineCase{"{2147483647}{-2147483648}x", {INT32_MAX, INT32_MIN, "x"}},
                      CueLineCase{"{2147483648}{-2147483649}x", {INT32_MAX, INT32_MIN, "x"}},
                      CueLineCase{"{99999999999999999999}{-99999999999999999999}x", {INT32_MAX, INT32_MIN, "x"}},
                      CueLineCase{"{-000000000000000000012}{+0}x", {-12, 0, "x"}},
                      CueLineCase{"{ \t\v\f\r-5}{\v7}x", {-5, 7, "x"}}, CueLineCase{"{-}{5}x", {0, 0, "x"}},
                      CueLineCase{"{+ 5}{5}x", {0, 0, "x"}}, CueLineCase{"{5 }{6}x", {5, 0, "x"}},
                      CueLineCase{"{12abc}{6}x", {12, 0, "x"}}, CueLineCase{"{0x10}{6}x", {0, 0, "x"}},
                      CueLineCase{"{7}{-8 x}y", {7, -8, "y"}}));

// --- Whole files --------------------------------------------------------------

struct FileCase {
  const char* name;
  std::string bytes;
  std::vector<LoadedCue> cues;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

const std::string kLong4095(4095, 'a');  // a line piece's most characters

std::vector<FileCase> FileCases() {
  std::string cue4095 = "{1}{2}" + std::string(4089, 'a');
  return {
      {"Empty", "", {}},
      {"OnlyNonCueLines", "\n\n -- {1}{2}x\nHello\n \n", {}},
      {"LineStartingWithSpaceIsNoCue", " {1}{2}x\n{3}{4}y\n", {{3, 4, "y"}}},
      {"NonCueLinesBetweenCues", "{1}{2}a\n\nx\n{3}{4}b\n", {{1, 2, "a"}, {3, 4, "b"}}},
      {"LastLineWithoutNewlineKeepsItsLastChar", "{1}{2}ab\n{3}{4}cd", {{1, 2, "ab"}, {3, 4, "cd"}}},
      {"CrLfLineEnds", "{1}{2}a\r\n\r\n{3}{4}b\r\n", {{1, 2, "a"}, {3, 4, "b"}}},
      {"LoneCrIsKept", "{1}{2}a\rb\n{3}{4}c\r", {{1, 2, "a\rb"}, {3, 4, "c\r"}}},
      {"CrCrLfKeepsOneCr", "{1}{2}a\r\r\n", {{1, 2, "a\r"}}},
      {"CrLfKeepsNoCrInsideMixedEnds", "{1}{2}a\n{3}{4}b\r\n{5}{6}c", {{1, 2, "a"}, {3, 4, "b"}, {5, 6, "c"}}},
      {"EndOfFileByteEndsTheFile", "{1}{2}a\n\x1A{3}{4}b\n", {{1, 2, "a"}}},
      {"EndOfFileByteInsideALine",
       "{1}{2}ab\x1A"
       "cd\n{3}{4}x\n",
       {{1, 2, "ab"}}},
      {"CrBeforeEndOfFileByteIsKept", "{1}{2}a\r\x1A\n", {{1, 2, "a\r"}}},
      {"NulEndsTheText", "{1}{2}ab\0cd\n{3}{4}e\n"s, {{1, 2, "ab"}, {3, 4, "e"}}},
      {"NulEndsTheNumbers",
       "{1}{\0"
       "2}x\n"s,
       {{1, 0, ""}}},
      {"NulFirstIsPassedOver", "\0{1}{2}x\n{3}{4}y\n"s, {{3, 4, "y"}}},
      {"NulOnlyLine", "\0\n\0\n{3}{4}y\n"s, {{3, 4, "y"}}},
      // Both would take no room when counted before the mend, and their cue
      // would push the later cue out of the table.
      {"BraceAndNulTakeRoom", "{\0\n{5}{6}x\n"s, {{0, 0, ""}, {5, 6, "x"}}},
      {"LoneBraceAsLastLine", "{1}{2}a\n{", {{1, 2, "a"}, {0, 0, ""}}},
      {"LoneBraceBeforeCrLf", "{\r\n{5}{6}x\r\n", {{0, 0, ""}, {5, 6, "x"}}},
      {"LineOf4095CharsIsReadWhole", cue4095 + "\n{3}{4}b\n", {{1, 2, std::string(4089, 'a')}, {3, 4, "b"}}},
      {"LineOf4095CharsBeforeCrLf", cue4095 + "\r\n{3}{4}b\r\n", {{1, 2, std::string(4089, 'a')}, {3, 4, "b"}}},
      {"CrLfCountsAsOneCharOfAPiece",
       "{1}{2}" + std::string(4088, 'a') + "\r\n{3}{4}b\n",
       {{1, 2, std::string(4088, 'a')}, {3, 4, "b"}}},
      {"LongLineRestBeginningWithBrace", cue4095 + "{7}{8}rest\n", {{1, 2, std::string(4089, 'a')}, {7, 8, "rest"}}},
      {"LongLineRestNotBeginningWithBrace",
       cue4095 + "b{7}{8}rest\n{3}{4}c\n",
       {{1, 2, std::string(4089, 'a')}, {3, 4, "c"}}},
      {"NonCueLongLineWithBraceRest", kLong4095 + kLong4095 + "{9}{9}z\n", {{9, 9, "z"}}},
  };
}

class CueFileContentsTest : public CueFileTest, public ::testing::WithParamInterface<FileCase> {};

// Each file reads the same whether the reads come in whole chunks or byte by
// byte, so a CR and its LF split across two reads are still one line end.
TEST_P(CueFileContentsTest, LoadsTheCuesInFileOrder) {
  for (size_t read_limit : {SIZE_MAX, size_t{1}, size_t{4095}}) {
    SCOPED_TRACE(testing::Message() << "read limit " << read_limit);
    ResetFake();
    fake_.read_limit = read_limit;
    EXPECT_EQ(LoadCues(GetParam().bytes), GetParam().cues);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CueFileContentsTest, ::testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

const char kWorkedExample[] =
    "{250}{310}Where are you going?\n"
    "{320}{400}Home.\n"
    "\n"
    "-- scene two --\n"
    "{1000}{1100}  We meet again.\n"
    "{1000}{1050}Second cue at frame 1000\n"
    "{1200}{1300}\n";

TEST_F(CueFileTest, SevenLineFileGivesFiveCues) {
  CueTable* table = Load(kWorkedExample);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CuesOf(*table), (std::vector<LoadedCue>{{250, 310, "Where are you going?"},
                                                    {320, 400, "Home."},
                                                    {1000, 1100, "  We meet again."},
                                                    {1000, 1050, "Second cue at frame 1000"},
                                                    {1200, 1300, ""}}));
  const struct {
    uint32_t frame, index;
  } lookups[] = {{250, 1}, {320, 2}, {1000, 3}, {1200, 5}, {0, 0}, {310, 0}, {1100, 0}, {1050, 0}};
  for (const auto& lookup : lookups) {
    EXPECT_EQ(FindCue(table, lookup.frame), lookup.index) << "frame " << lookup.frame;
  }
  FreeCueTable(table);
}

TEST_F(CueFileTest, FindCueComparesStartFramesAs32BitValues) {
  CueTable* table = Load("{-1}{5}a\n{0}{1}b\n{0}{2}c\n{-2147483648}{0}d\n");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(FindCue(table, 0xFFFFFFFFu), 1u);
  EXPECT_EQ(FindCue(table, 0), 2u);
  EXPECT_EQ(FindCue(table, 0x80000000u), 4u);
  EXPECT_EQ(FindCue(table, 1), 0u);
  FreeCueTable(table);
}

TEST_F(CueFileTest, FileWithoutCuesGivesAnEmptyTable) {
  for (const char* bytes : {"", "\n\nno cue\n", "\x1A{1}{2}x\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    CueTable* table = Load(bytes);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 0u);
    EXPECT_EQ(FindCue(table, 0), 0u);
    EXPECT_EQ(FindCue(table, 1), 0u);
    FreeCueTable(table);
  }
}

TEST_F(CueFileTest, NoPathOrMissingFileGivesNoTable) {
  EXPECT_EQ(LoadCueFile(nullptr), nullptr);
  EXPECT_EQ(LoadCueFile(dir_.File("missing.bis").c_str()), nullptr);
  EXPECT_EQ(LoadCueFile(dir_.File("missing.bis").c_str(), &io_), nullptr);
  EXPECT_EQ(FindCue(nullptr, 0), 0u);
  FreeCueTable(nullptr);
}

TEST_F(CueFileTest, DefaultFileOperationsReadTheSameAsTheSeam) {
  std::string path = dir_.Write("intro.bis", std::string(kWorkedExample) + "{5}{6}a\r\n\x1A{7}{8}b\n");
  CueTable* table = LoadCueFile(path.c_str());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count, 6u);
  EXPECT_EQ(CuesOf(*table).back(), (LoadedCue{5, 6, "a"}));
  FreeCueTable(table);
}

// --- The room that the first reading counts ----------------------------------

struct RoomCase {
  const char* name;
  std::string bytes;
  uint32_t room;
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class CueRoomTest : public CueFileTest, public ::testing::WithParamInterface<RoomCase> {};

// The room shows as the most cues that a file grown between the two readings
// can give.
TEST_P(CueRoomTest, FileGrownBeforeTheSecondReadingFillsOnlyTheCountedRoom) {
  std::string grown;
  for (int i = 1; i <= 20; ++i) grown += "{" + std::to_string(i) + "}{0}x\n";
  fake_.open_that_rewrites = 2;
  fake_.rewrite_bytes = grown;
  CueTable* table = Load(GetParam().bytes);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count, GetParam().room);
  if (table->count > 0) {
    EXPECT_EQ(table->entries[table->count].start_frame, static_cast<int32_t>(table->count));
  }
  FreeCueTable(table);
}

INSTANTIATE_TEST_SUITE_P(Files, CueRoomTest,
                         ::testing::Values(RoomCase{"WorkedExample", kWorkedExample, 6},
                                           RoomCase{"EmptyLinesTakeNoRoom", "\n\n\n", 0},
                                           RoomCase{"OneCharLastLineTakesNoRoom", "\nc", 0},
                                           RoomCase{"CrLfEmptyLineTakesNoRoom", "\r\n\r\n", 0},
                                           RoomCase{"LoneCrLineTakesRoom", "\r\n\r\r\n", 1},
                                           RoomCase{"NonCueLinesTakeRoom", "a\n-\n", 2},
                                           RoomCase{"LoneBraceLinesTakeRoom", "{\n{\0\n{"s, 3},
                                           RoomCase{"NulFirstLineTakesRoom", "\0\n"s, 1},
                                           RoomCase{"EachPieceOfALongLineTakesRoom", kLong4095 + kLong4095 + "\n", 2},
                                           RoomCase{"EndOfFileByteEndsTheCount", "{1}{2}a\n\x1A{3}{4}b\n", 1}),
                         [](const testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

// --- The file changes or vanishes between the readings ------------------------

TEST_F(CueFileTest, FileShrunkBeforeTheSecondReadingGivesWhatIsLeft) {
  fake_.open_that_rewrites = 2;
  fake_.rewrite_bytes = "\n{9}{10}left\n";
  CueTable* table = Load("{1}{2}a\n{3}{4}b\n{5}{6}c\n");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CuesOf(*table), (std::vector<LoadedCue>{{9, 10, "left"}}));
  FreeCueTable(table);
}

TEST_F(CueFileTest, FileVanishedBeforeTheSecondReadingGivesAnEmptyTable) {
  fake_.open_that_fails = 2;
  CueTable* table = Load("{1}{2}a\n{3}{4}b\n");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->count, 0u);
  EXPECT_EQ(FindCue(table, 1), 0u);
  FreeCueTable(table);
}

// --- Failed allocations ---------------------------------------------------------

// The reader allocates its read buffer, then the table, then the entries, then
// one text per cue in file order. Failing the buffer, the table or the entries
// gives no table; failing a text keeps the cues before it.
TEST_F(CueFileTest, FailedAllocationEndsTheLoading) {
  const std::string bytes = "{1}{2}a\n\n{3}{4}\n{5}{6}c\n";
  const std::vector<LoadedCue> all = {{1, 2, "a"}, {3, 4, ""}, {5, 6, "c"}};
  const int kBeforeTexts = 3;
  for (int failing = 1; failing <= kBeforeTexts + 4; ++failing) {
    SCOPED_TRACE(testing::Message() << "allocation " << failing << " fails");
    ResetFake();
    fake_.allocation_that_fails = failing;
    CueTable* table = Load(bytes);
    if (failing <= kBeforeTexts) {
      EXPECT_EQ(table, nullptr);
      continue;
    }
    ASSERT_NE(table, nullptr);
    size_t loaded = std::min<size_t>(failing - kBeforeTexts - 1, all.size());
    EXPECT_EQ(CuesOf(*table), std::vector<LoadedCue>(all.begin(), all.begin() + loaded));
    FreeCueTable(table);
  }
  EXPECT_EQ(fake_.allocations, kBeforeTexts + 3) << "allocations of a full load";
}

}  // namespace
