// The standard streams' text: a console gets it as UTF-16 through the
// platform's console write, a file or a pipe the UTF-8 bytes as they are;
// a character cut between two writes reaches the console whole.
#include "tools/common/io/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/io/file_io.h"
#include "tools/common/io/output_file.h"

using namespace zamo;

namespace {

// A console platform that answers as told and keeps what it was given.
struct FakeConsole {
  // What FakeIsConsole answers, and so whether text should go to FakeWriteConsole or to the
  // FileIo.
  bool console;
  // Makes each console write report failure. The text is recorded all the same, so a test can
  // still see what was attempted.
  bool fails;
  // Counts the questions, to show that the answer is kept in the ConsoleStream and not asked for
  // again.
  int asked;
  std::vector<StandardStream> streams;  // of each write
  std::vector<std::u16string> writes;
  // Its context points back at this object once Prepare has run, so the fake must stay where it
  // is: a copy's callbacks would still record into the original.
  ConsolePlatform platform;
};

bool FakeIsConsole(void* context, StandardStream) {
  FakeConsole& fake = *static_cast<FakeConsole*>(context);
  ++fake.asked;
  return fake.console;
}

bool FakeWriteConsole(void* context, StandardStream stream, const char16_t* text, size_t count) {
  FakeConsole& fake = *static_cast<FakeConsole*>(context);
  fake.streams.push_back(stream);
  // Takes exactly `count` units, without looking for a terminating zero, and keeps each call as an
  // entry of its own so that tests can see where the text was split.
  fake.writes.emplace_back(text, count);
  return !fake.fails;
}

// Has to run before the fake is used: the two flags and the counter have no value until then. A
// test that wants failing writes sets `fails` afterwards, since it is cleared here.
void Prepare(FakeConsole& fake, bool console) {
  fake.console = console;
  fake.fails = false;
  fake.asked = 0;
  fake.platform = {FakeIsConsole, FakeWriteConsole, &fake};
}

// Hides how the text was divided into calls; a test that cares about the division looks at
// `writes` itself.
std::u16string Joined(const FakeConsole& fake) {
  std::u16string all;
  for (const std::u16string& write : fake.writes) all += write;
  return all;
}

// A FileIo whose writes land in `bytes`, with the FILE they were meant for.
struct RecordingIo {
  std::string bytes;
  std::vector<FILE*> files;
  FileIo io;
};

// Keeps the bytes instead of writing them and notes which FILE was named, so the tests never print
// to the real standard streams.
bool RecordWrite(void* context, FILE* file, const char* bytes, size_t count) {
  RecordingIo& recording = *static_cast<RecordingIo*>(context);
  recording.files.push_back(file);
  recording.bytes.append(bytes, count);
  return true;
}

// Succeeds without touching the FILE, as RecordWrite has put nothing into it.
bool RecordFlush(void*, FILE*) { return true; }

// Starts from the platform's operations and replaces the two that the tests watch. The context is
// the recording's own address, so the recording must not be moved or copied while its `io` is in
// use.
void Prepare(RecordingIo& recording) {
  recording.io = PlatformFileIo();
  recording.io.write = RecordWrite;
  recording.io.flush = RecordFlush;
  recording.io.context = &recording;
}

// "Дорога через лес, żółw." in UTF-8 and in UTF-16.
const std::string kRussianAndPolish = u8"Дорога через лес, żółw.\n";
const std::u16string kRussianAndPolishUnits = u"Дорога через лес, żółw.\n";

// Goes through all four pairings of stream and destination. Each writes the same text twice with
// one ConsoleStream, which is what makes the count of questions and the two recorded streams or
// FILEs mean something.
TEST(ConsoleText, AConsoleGetsUtf16AndAFileOrPipeTheUtf8Bytes) {
  for (const StandardStream stream : {kStandardOutput, kStandardError}) {
    for (const bool console : {true, false}) {
      SCOPED_TRACE(std::string(stream == kStandardOutput ? "output" : "error") +
                   (console ? " on a console" : " to a file"));
      FakeConsole fake;
      Prepare(fake, console);
      RecordingIo recording;
      Prepare(recording);
      ConsoleStream state = MakeConsoleStream(fake.platform, stream);
      for (int write = 0; write < 2; ++write) {
        EXPECT_TRUE(stream == kStandardOutput ? WriteStandardOutput(recording.io, kRussianAndPolish, state)
                                              : WriteStandardError(recording.io, kRussianAndPolish, state));
      }
      EXPECT_EQ(1, fake.asked);  // once for the stream, not once a write
      if (console) {
        EXPECT_EQ(kRussianAndPolishUnits + kRussianAndPolishUnits, Joined(fake));
        EXPECT_EQ(std::vector<StandardStream>(2, stream), fake.streams);
        // Text that went to the console must not go to the file as well; the other branch checks
        // the reverse.
        EXPECT_EQ("", recording.bytes);
      } else {
        EXPECT_TRUE(fake.writes.empty());
        EXPECT_EQ(kRussianAndPolish + kRussianAndPolish, recording.bytes);
        EXPECT_EQ(std::vector<FILE*>(2, stream == kStandardOutput ? stdout : stderr), recording.files);
      }
    }
  }
}

TEST(ConsoleText, AConsoleThatTakesNotAllFailsTheWrite) {
  FakeConsole fake;
  Prepare(fake, true);
  fake.fails = true;
  RecordingIo recording;
  Prepare(recording);
  ConsoleStream state = MakeConsoleStream(fake.platform, kStandardOutput);
  EXPECT_FALSE(WriteStandardOutput(recording.io, kRussianAndPolish, state));
  // A console that fails is not made up for by sending the bytes to the file instead.
  EXPECT_EQ("", recording.bytes);
}

// Text as written in pieces, and what the console must show of it.
struct ConsoleCase {
  const char* name;
  std::vector<std::string> writes;
  std::u16string shown;
};

TEST(ConsoleText, EachCharacterShowsAsItselfWhereverTheWritesCutIt) {
  // U+FFFD, the replacement character, which stands in for bytes that are no UTF-8.
  const char16_t r = 0xFFFD;
  // Bytes that could begin a character share one replacement, the others get one each: E2 82
  // before "A" gives one, but C0 AF gives two, because C0 begins nothing, and ED A0 80 gives
  // three, because A0 may not follow ED. Some literals are split because a hex escape runs on over
  // hex digits: "\xFF" joined to "b" would be read as one escape.
  const std::vector<ConsoleCase> cases = {
      {"Cyrillic whole", {u8"Привет"}, u"Привет"},
      {"two bytes cut after the first",
       {"\xD0",
        "\x9F"
        u8"ривет"},
       u"Привет"},
      {"three bytes cut after one and two", {"\xE2", "\x82", "\xAC"}, u"€"},
      {"four bytes in four writes", {"\xF0", "\x9F", "\x98", "\x80"}, u"\U0001F600"},
      {"a write of nothing between the halves", {"\xC5", "", "\x82"}, u"ł"},
      {"a cut start that the next write breaks off", {"\xD0", "A"}, {r, u'A'}},
      {"a byte that leads nothing",
       {"a\xFF"
        "b"},
       {u'a', r, u'b'}},
      {"a broken-off start is one replacement",
       {"\xE2\x82"
        "A"},
       {r, u'A'}},
      {"an overlong form", {"\xC0\xAF"}, {r, r}},
      {"a surrogate's form", {"\xED\xA0\x80"}, {r, r, r}},
      {"past U+10FFFF", {"\xF4\x90\x80\x80"}, {r, r, r, r}},
      {"a lone continuation byte",
       {"\x80"
        u8"й"},
       {r, u'й'}},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsole fake;
    Prepare(fake, true);
    ConsoleStream state = MakeConsoleStream(fake.platform, kStandardOutput);
    // A write must succeed even when it ends within a character or holds bytes that are no UTF-8;
    // only the console's refusal counts as a failure.
    for (const std::string& write : c.writes) EXPECT_TRUE(WriteConsoleText(state, write.data(), write.size()));
    EXPECT_TRUE(FinishConsoleText(state));
    EXPECT_EQ(c.shown, Joined(fake));
  }
}

TEST(ConsoleText, TextCutAnywhereInThreeWritesShowsAsTextWrittenAtOnce) {
  // Sequences of one to four bytes, and bytes that are no UTF-8 among them.
  const std::string text =
      u8"aż\u20AC\U0001F600"
      "\xE2\x82"
      u8"б\xFF\xF0\x9F"
      u8"ł";
  FakeConsole whole;
  Prepare(whole, true);
  ConsoleStream at_once = MakeConsoleStream(whole.platform, kStandardOutput);
  EXPECT_TRUE(WriteConsoleText(at_once, text.data(), text.size()));
  EXPECT_TRUE(FinishConsoleText(at_once));
  // E2 82 is broken off by the next letter and gives one replacement, FF gives another, and F0 9F,
  // broken off in its turn, gives the third.
  EXPECT_EQ(u"a\u017C\u20AC\U0001F600\uFFFD\u0431\uFFFD\uFFFD\u0142", Joined(whole));
  // Both cuts run from 0 to the length and may coincide, so empty first, middle and last pieces
  // are covered too. The 19 bytes make 210 pairs of cuts.
  for (size_t first = 0; first <= text.size(); ++first) {
    for (size_t second = first; second <= text.size(); ++second) {
      SCOPED_TRACE("cut after bytes " + std::to_string(first) + " and " + std::to_string(second));
      FakeConsole fake;
      Prepare(fake, true);
      ConsoleStream state = MakeConsoleStream(fake.platform, kStandardOutput);
      EXPECT_TRUE(WriteConsoleText(state, text.data(), first));
      EXPECT_TRUE(WriteConsoleText(state, text.data() + first, second - first));
      EXPECT_TRUE(WriteConsoleText(state, text.data() + second, text.size() - second));
      EXPECT_TRUE(FinishConsoleText(state));
      EXPECT_EQ(Joined(whole), Joined(fake));
    }
  }
}

TEST(ConsoleText, ASequenceStillCutAtTheEndShowsAsOneReplacement) {
  FakeConsole fake;
  Prepare(fake, true);
  ConsoleStream state = MakeConsoleStream(fake.platform, kStandardError);
  // The 5 bytes are "ok " and the first two of a three-byte sequence. Those two are held back, so
  // the console shows only "ok " until the stream is finished.
  EXPECT_TRUE(WriteConsoleText(state, "ok \xE2\x82", 5));
  EXPECT_EQ(u"ok ", Joined(fake));
  EXPECT_TRUE(FinishConsoleText(state));
  EXPECT_EQ(u"ok \uFFFD", Joined(fake));
  EXPECT_TRUE(FinishConsoleText(state));  // nothing is left to finish twice
  EXPECT_EQ(u"ok \uFFFD", Joined(fake));
}

TEST(ConsoleText, ALongTextGoesInCallsTheConsoleTakesWithNoPairParted) {
  // A pair astride the first call's end, then more than a second call's worth.
  const std::string before(kConsoleWriteUnits - 1, 'a');
  // The text is twice kConsoleWriteUnits plus 6 units long. The first call has room for one unit
  // more when the pair comes, so it must stop one short and leave the pair whole for the second.
  // That leaves kConsoleWriteUnits + 7 units: a full call and one of 7, three calls in all.
  const std::string text = before + "\xF0\x9F\x98\x80" + std::string(kConsoleWriteUnits + 5, 'b');
  FakeConsole fake;
  Prepare(fake, true);
  ConsoleStream state = MakeConsoleStream(fake.platform, kStandardOutput);
  EXPECT_TRUE(WriteConsoleText(state, text.data(), text.size()));
  const std::u16string expected =
      std::u16string(kConsoleWriteUnits - 1, u'a') + u"\U0001F600" + std::u16string(kConsoleWriteUnits + 5, u'b');
  EXPECT_EQ(expected, Joined(fake));
  // Ends the test on a wrong count, so that writes[0] is there to be looked at below.
  ASSERT_EQ(3u, fake.writes.size());
  EXPECT_EQ(kConsoleWriteUnits - 1, fake.writes[0].size());
  for (const std::u16string& write : fake.writes) EXPECT_LE(write.size(), kConsoleWriteUnits);
}

}  // namespace
