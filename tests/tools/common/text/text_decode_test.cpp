// The decode stage: byte-order marks, UTF-8 and UTF-16, and the detection of
// 8-bit code pages on dialogue as translators write it.
#include "tools/common/text/text_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/other_script_dialogue.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/input_pages.h"
#include "tools/common/text/utf8.h"

using namespace zamo;

namespace {

std::u32string FromUtf8(const std::string& utf8) {
  std::u32string text;
  for (size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8At(utf8, at, &c);
    EXPECT_NE(0u, length) << "the test's own text is not UTF-8 at " << at;
    if (!length) break;
    text += c;
    at += length;
  }
  return text;
}

std::string ToUtf8(const std::u32string& text) {
  std::string utf8;
  for (char32_t c : text) AppendUtf8(utf8, c);
  return utf8;
}

std::string InPage(const std::u32string& text, const char* page_name) {
  const CodePage* page = FindCodePage(page_name);
  std::string bytes;
  for (char32_t c : text) {
    const int byte = EncodeInCodePage(*page, c);
    EXPECT_GE(byte, 0) << page_name << " lacks U+" << std::hex << uint32_t(c);
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// A dozen cues of dialogue per language, in UTF-8 here, each made into its
// language's Windows page by the test.
struct Dialogue {
  const char* page;
  const char* lines;
};
const Dialogue kDialogue[] = {
    {"windows-1250",
     "1\n00:00:01,000 --> 00:00:03,000\nCzy ktoś widział mojego psa? Zgubił się wczoraj wieczorem…\n\n"
     "2\n00:00:03,500 --> 00:00:06,000\nNie, ale słyszałam, że sąsiad znalazł jakieś zwierzę.\n\n"
     "3\n00:00:06,500 --> 00:00:09,000\nMuszę natychmiast iść do niego i zapytać.\n\n"
     "4\n00:00:09,500 --> 00:00:12,000\nPoczekaj! Weź ze sobą kurtkę, jest zimno.\n\n"
     "5\n00:00:12,500 --> 00:00:15,000\nDziękuję, mamo. Wrócę przed kolacją, obiecuję.\n\n"
     "6\n00:00:15,500 --> 00:00:18,000\nDzień dobry, panie Kowalski. Czy pan znalazł psa?\n\n"
     "7\n00:00:18,500 --> 00:00:21,000\nTak, siedzi w kuchni i je kiełbasę. Jest bardzo głodny.\n\n"
     "8\n00:00:21,500 --> 00:00:24,000\nTo na pewno mój Burek! Ma białą łatę na uchu.\n\n"
     "9\n00:00:24,500 --> 00:00:27,000\nRzeczywiście, ma łatę. Proszę go zabrać, zanim zje wszystko.\n\n"
     "10\n00:00:27,500 --> 00:00:30,000\nBardzo dziękuję! Jak mogę się odwdzięczyć?\n\n"
     "11\n00:00:30,500 --> 00:00:33,000\nWystarczy, że następnym razem zamkniesz furtkę.\n\n"
     "12\n00:00:33,500 --> 00:00:36,000\nObiecuję. Chodź, Burek, wracamy do domu. Żegnam pana!\n\n"},
    {"windows-1251",
     "1\n00:00:01,000 --> 00:00:03,000\nКто-нибудь видел мою собаку? Она потерялась вчера вечером…\n\n"
     "2\n00:00:03,500 --> 00:00:06,000\n– Нет, но я слышала, что сосед нашёл какое-то животное.\n\n"
     "3\n00:00:06,500 --> 00:00:09,000\nМне нужно немедленно пойти к нему и спросить.\n\n"
     "4\n00:00:09,500 --> 00:00:12,000\nПодожди! Возьми с собой куртку, на улице холодно.\n\n"
     "5\n00:00:12,500 --> 00:00:15,000\nСпасибо, мама. Я вернусь до ужина, обещаю.\n\n"
     "6\n00:00:15,500 --> 00:00:18,000\nДобрый день, Иван Петрович. Вы нашли собаку?\n\n"
     "7\n00:00:18,500 --> 00:00:21,000\nДа, она сидит на кухне и ест колбасу. Очень голодная.\n\n"
     "8\n00:00:21,500 --> 00:00:24,000\nЭто точно мой Шарик! У него белое пятно на ухе.\n\n"
     "9\n00:00:24,500 --> 00:00:27,000\nДействительно, есть пятно. Забирай его, пока он всё не съел.\n\n"
     "10\n00:00:27,500 --> 00:00:30,000\nБольшое спасибо! Как я могу вас отблагодарить?\n\n"
     "11\n00:00:30,500 --> 00:00:33,000\nДостаточно того, что в следующий раз ты закроешь калитку.\n\n"
     "12\n00:00:33,500 --> 00:00:36,000\nОбещаю. Пойдём, Шарик, домой. До свидания!\n\n"},
    {"windows-1252",
     "1\n00:00:01,000 --> 00:00:03,000\nQuelqu'un a vu mon chien ? Il s'est perdu hier soir.\n\n"
     "2\n00:00:03,500 --> 00:00:06,000\nNon, mais j'ai entendu dire que le voisin a trouvé un animal.\n\n"
     "3\n00:00:06,500 --> 00:00:09,000\nJe dois aller le voir tout de suite et lui demander.\n\n"
     "4\n00:00:09,500 --> 00:00:12,000\nAttends ! Prends ta veste, il fait très froid dehors.\n\n"
     "5\n00:00:12,500 --> 00:00:15,000\nMerci, maman. Je rentrerai avant le dîner, c'est promis.\n\n"
     "6\n00:00:15,500 --> 00:00:18,000\nBonjour, monsieur Lefèvre. Avez-vous trouvé un chien ?\n\n"
     "7\n00:00:18,500 --> 00:00:21,000\nOui, il est dans la cuisine et mange du pâté. Il a très faim.\n\n"
     "8\n00:00:21,500 --> 00:00:24,000\nC'est sûrement mon Médor ! Il a une tache blanche à l'oreille.\n\n"
     "9\n00:00:24,500 --> 00:00:27,000\nEn effet, il a une tache. Emmenez-le avant qu'il ne mange tout.\n\n"
     "10\n00:00:27,500 --> 00:00:30,000\nMerci beaucoup ! Comment puis-je vous remercier ?\n\n"
     "11\n00:00:30,500 --> 00:00:33,000\nIl suffit de fermer le portail la prochaine fois… et voilà.\n\n"
     "12\n00:00:33,500 --> 00:00:36,000\nPromis. Viens, Médor, on rentre à la maison. Au revoir !\n\n"},
    {"windows-1253",
     "1\n00:00:01,000 --> 00:00:03,000\nΕίδε κανείς τον σκύλο μου; Χάθηκε χθες το βράδυ…\n\n"
     "2\n00:00:03,500 --> 00:00:06,000\n– Άκου, όχι, αλλά άκουσα ότι ο γείτονας βρήκε ένα ζώο.\n\n"
     "3\n00:00:06,500 --> 00:00:09,000\nΠρέπει να πάω αμέσως σε αυτόν και να ρωτήσω.\n\n"
     "4\n00:00:09,500 --> 00:00:12,000\nΠερίμενε! Πάρε μαζί σου το μπουφάν, κάνει κρύο.\n\n"
     "5\n00:00:12,500 --> 00:00:15,000\nΕυχαριστώ, μαμά. Θα γυρίσω πριν το δείπνο, το υπόσχομαι.\n\n"
     "6\n00:00:15,500 --> 00:00:18,000\nΚαλημέρα, κύριε Παπαδόπουλε. Βρήκατε έναν σκύλο;\n\n"
     "7\n00:00:18,500 --> 00:00:21,000\nΝαι, κάθεται στην κουζίνα και τρώει λουκάνικο. Πεινάει πολύ.\n\n"
     "8\n00:00:21,500 --> 00:00:24,000\nΕίναι σίγουρα ο Αζόρ μου! Έχει μια άσπρη βούλα στο αυτί.\n\n"
     "9\n00:00:24,500 --> 00:00:27,000\nΠράγματι, έχει βούλα. Πάρ' τον πριν φάει τα πάντα.\n\n"
     "10\n00:00:27,500 --> 00:00:30,000\nΣας ευχαριστώ πολύ! Πώς μπορώ να σας το ξεπληρώσω;\n\n"
     "11\n00:00:30,500 --> 00:00:33,000\nΑρκεί την επόμενη φορά να κλείσεις την αυλόπορτα.\n\n"
     "12\n00:00:33,500 --> 00:00:36,000\nΤο υπόσχομαι. Έλα, Αζόρ, πάμε σπίτι. Αντίο σας!\n\n"},
    {"windows-1254",
     "1\n00:00:01,000 --> 00:00:03,000\nKöpeğimi gören oldu mu? Dün akşam kayboldu…\n\n"
     "2\n00:00:03,500 --> 00:00:06,000\n– Hayır, ama komşunun bir hayvan bulduğunu duydum.\n\n"
     "3\n00:00:06,500 --> 00:00:09,000\nHemen ona gidip sormam gerekiyor.\n\n"
     "4\n00:00:09,500 --> 00:00:12,000\nBekle! Ceketini de al, dışarısı çok soğuk.\n\n"
     "5\n00:00:12,500 --> 00:00:15,000\nTeşekkürler anne. Akşam yemeğinden önce döneceğim, söz veriyorum.\n\n"
     "6\n00:00:15,500 --> 00:00:18,000\nİyi günler, Mehmet Bey. Bir köpek buldunuz mu?\n\n"
     "7\n00:00:18,500 --> 00:00:21,000\nEvet, mutfakta oturuyor ve sucuk yiyor. Çok aç.\n\n"
     "8\n00:00:21,500 --> 00:00:24,000\nBu kesinlikle benim Karabaş'ım! Kulağında beyaz bir leke var.\n\n"
     "9\n00:00:24,500 --> 00:00:27,000\nGerçekten de lekesi var. Her şeyi yemeden onu götür.\n\n"
     "10\n00:00:27,500 --> 00:00:30,000\nÇok teşekkür ederim! Size nasıl teşekkür edebilirim?\n\n"
     "11\n00:00:30,500 --> 00:00:33,000\nBir dahaki sefere bahçe kapısını kapatman yeterli.\n\n"
     "12\n00:00:33,500 --> 00:00:36,000\nSöz veriyorum. Gel Karabaş, eve gidiyoruz. Hoşça kalın!\n\n"},
};

TEST(DetectCodePage, DialogueInEachWindowsPageIsReadInItsPage) {
  for (const Dialogue& d : kDialogue) {
    SCOPED_TRACE(d.page);
    const std::u32string original = FromUtf8(d.lines);
    const std::string bytes = InPage(original, d.page);
    EXPECT_STREQ(d.page, DetectCodePage(bytes)->name);
    DecodedText decoded;
    ASSERT_TRUE(DecodeSubtitleText(bytes, nullptr, decoded));
    EXPECT_EQ(kText8Bit, decoded.encoding);
    EXPECT_TRUE(decoded.page_detected);
    EXPECT_TRUE(original == decoded.text);
    EXPECT_EQ(d.page, EncodingName(decoded));
  }
}

// A file of megabytes, its dialogue far apart between long runs of ASCII
// lines, is told by a sample of its lines.
TEST(DetectCodePage, ALargeFileIsToldByItsLinesBeyondAscii) {
  const size_t kFileBytes = 3 << 20;
  std::string ascii_cues;
  for (int cue = 1; ascii_cues.size() < (256 << 10); ++cue)
    ascii_cues += std::to_string(cue) + "\n00:01:00,000 --> 00:01:02,000\nOK. Let's go, then.\n\n";
  for (const Dialogue& d : kDialogue) {
    SCOPED_TRACE(d.page);
    const std::u32string original = FromUtf8(d.lines);
    const std::string dialogue = InPage(original, d.page);
    std::string bytes;
    while (bytes.size() < kFileBytes) bytes += ascii_cues + dialogue;
    EXPECT_STREQ(d.page, DetectCodePage(bytes)->name);
  }
}

// uchardet names ISO-8859-9 for Turkish; the "…" of a Windows editor (byte
// 0x85, a control code in the ISO page) makes it windows-1254.
TEST(DetectCodePage, AnIsoPageWithBytesOfTheWindowsRangeIsItsWindowsPage) {
  const std::u32string with_ellipsis = FromUtf8(kDialogue[4].lines);
  std::u32string without = with_ellipsis;
  for (char32_t& c : without) {
    if (c == U'\u2026' || c == U'\u2013') c = U'.';
  }
  EXPECT_STREQ("windows-1254", DetectCodePage(InPage(with_ellipsis, "windows-1254"))->name);
  EXPECT_STREQ("iso-8859-9", DetectCodePage(InPage(without, "windows-1254"))->name);
  // Nothing to tell by: the fallback.
  EXPECT_STREQ("windows-1252", DetectCodePage("\xFF")->name);
}

// Short Romanian cues in windows-1250 bytes, where several pages score
// alike: each build names the page the host's uchardet names, as the x87
// arithmetic of the Windows build once made it name another for some.
TEST(DetectCodePage, ShortTextsGetTheSamePageInEveryBuild) {
  const struct {
    const char* line;
    const char* page;
  } cases[] = {
      {"fată până mâine", "windows-1250"},   {"mână până sănătate", "windows-1250"},
      {"mâine însă", "windows-1250"},        {"mâine casă", "windows-1250"},
      {"sănătate sănătate", "windows-1250"}, {"băiat frumoasă mâine", "windows-1250"},
      {"vânt câine", "windows-1250"},        {"câine fată", "windows-1250"},
      {"când fată mamă când", "iso-8859-1"}, {"mână casă", "iso-8859-1"},
      {"mână fată", "iso-8859-1"},           {"când cât", "iso-8859-13"},
      {"româna îmi", "iso-8859-13"},         {"aţi şcoală", "iso-8859-16"},
      {"ţară pâine", "iso-8859-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_STREQ(c.page, DetectCodePage("{1}{2}" + InPage(FromUtf8(c.line), "windows-1250") + "\n")->name);
  }
  // One cue line of each dialogue in a script the overlay can't draw: the
  // page of the whole dialogue.
  for (const OtherScriptDialogue& d : kOtherScriptDialogue) {
    SCOPED_TRACE(d.page);
    const std::string bytes = d.bytes;
    const size_t begin = bytes.find("\n", bytes.find("-->")) + 1;
    const std::string line = "{1}{2}" + bytes.substr(begin, bytes.find('\n', begin) + 1 - begin);
    std::string named;
    EXPECT_STREQ(d.detected, DetectCodePage(line, &named)->name);
    EXPECT_EQ("", named);
  }
}

TEST(DecodeSubtitleText, EachUnicodeFormDecodesToTheSameText) {
  // Latin, Cyrillic and a character beyond the BMP (a surrogate pair in UTF-16).
  const std::u32string text = U"{1}{25}Zażółć — Привет \U0001F600\r\n";
  std::string utf8, le = "\xFF\xFE", be = "\xFE\xFF";
  std::string le32("\xFF\xFE\0\0", 4), be32("\0\0\xFE\xFF", 4);
  for (char32_t c : text) AppendUtf8(utf8, c);
  for (char32_t c : text) {
    for (int i = 0; i < 4; ++i)
      le32 += static_cast<char>(c >> (8 * i) & 0xFF), be32 += static_cast<char>(c >> (8 * (3 - i)) & 0xFF);
  }
  for (char32_t c : text) {
    std::u32string units;
    if (c >= 0x10000) {
      units += char32_t(0xD800 + ((c - 0x10000) >> 10));
      units += char32_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += c;
    }
    for (char32_t u : units) {
      le += static_cast<char>(u & 0xFF), le += static_cast<char>(u >> 8);
      be += static_cast<char>(u >> 8), be += static_cast<char>(u & 0xFF);
    }
  }
  const struct {
    std::string bytes;
    TextEncoding encoding;
    const char* name;
  } cases[] = {
      {utf8, kTextUtf8, "UTF-8"},
      {"\xEF\xBB\xBF" + utf8, kTextUtf8WithBom, "UTF-8 with a byte-order mark"},
      {le, kTextUtf16Le, "UTF-16 LE"},
      {be, kTextUtf16Be, "UTF-16 BE"},
      // UTF-32 LE's mark begins with UTF-16 LE's.
      {le32, kTextUtf32Le, "UTF-32 LE"},
      {be32, kTextUtf32Be, "UTF-32 BE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedText decoded;
    // A given input page is for 8-bit text only.
    ASSERT_TRUE(DecodeSubtitleText(c.bytes, FindCodePage("koi8-r"), decoded));
    EXPECT_EQ(c.encoding, decoded.encoding);
    EXPECT_EQ(nullptr, decoded.page);
    EXPECT_FALSE(decoded.page_detected);
    EXPECT_TRUE(text == decoded.text);
    EXPECT_EQ(c.name, EncodingName(decoded));
  }
}

// The characters are those of the decoding into UTF-8, which has the
// replacement character for what decodes to none.
TEST(DecodeSubtitleText, WhatDecodesToNoCharacterIsTheReplacementCharacter) {
  const std::u32string X = std::u32string(1, kReplacementCharacter);
  const struct {
    const char* name;
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"invalid UTF-8 after a byte-order mark, read in the page",
       "\xEF\xBB\xBF"
       "a\xC3(\xE2\x82",
       U"a\u00C3(\u00E2\u201A"},
      {"a low surrogate alone",
       std::string("\xFF\xFE"
                   "a\0\x00\xDC"
                   "b\0",
                   8),
       U"a" + X + U"b"},
      {"a high surrogate before no low one",
       std::string("\xFE\xFF\xD8\x00\x00"
                   "a",
                   6),
       X + U"a"},
      {"half a code unit at the end",
       std::string("\xFF\xFE"
                   "a\0"
                   "b",
                   5),
       U"a" + X},
      {"a UTF-32 surrogate and a unit beyond U+10FFFF",
       std::string("\0\0\xFE\xFF\0\0\xD8\0\0\x11\0\0\0\0\0"
                   "a",
                   16),
       X + X + U"a"},
      {"part of a UTF-32 unit at the end",
       std::string("\xFF\xFE\0\0"
                   "a\0\0\0"
                   "b\0",
                   10),
       U"a" + X},
      {"a byte the page leaves undefined", "caf\xE9 \x81", U"café " + X},
      {"an empty file", "", U""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedText decoded;
    ASSERT_TRUE(DecodeSubtitleText(c.bytes, FindCodePage("windows-1252"), decoded));
    EXPECT_TRUE(c.text == decoded.text);
  }
}

// Text that is UTF-8 but for some lines is read line by line where at least
// one in kUtf8LineShare of the lines beyond ASCII is UTF-8; fewer are 8-bit
// letters that pair up by chance.
TEST(DecodeSubtitleTextToUtf8, ATextOfUtf8AndEightBitLinesIsReadLineByLine) {
  const std::string polish = InPage(FromUtf8(kDialogue[0].lines), "windows-1250");
  const std::string russian = InPage(FromUtf8(kDialogue[1].lines), "windows-1251");
  // Ten lines of Russian that are not UTF-8, and one ("Её!") that is.
  std::string russian_lines;
  for (int i = 0; i < 10; ++i) russian_lines += InPage(U"Привет\n", "windows-1251");
  const struct {
    const char* what;
    std::string bytes;
    const char* input_page;  // null: detect
    TextEncoding encoding;
    const char* page;
    std::vector<uint32_t> page_lines;
    std::string text;  // null-free UTF-8; empty: not checked
  } cases[] = {
      {"one Latin-1 line in UTF-8",
       "Caf\xC3\xA9 cr\xC3\xA8me\nNa\xEFve\n",
       nullptr,
       kTextUtf8Mixed,
       "windows-1252",
       {2},
       "Caf\xC3\xA9 cr\xC3\xA8me\nNa\xC3\xAFve\n"},
      {"after a byte-order mark, with a given page",
       "\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\nab\r\n\xA3\xF3\x64\xBC\r\n",
       "iso-8859-2",
       kTextUtf8Mixed,
       "iso-8859-2",
       {3},
       "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\nab\r\n\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n"},
      {"the page is found from the lines that are not UTF-8",
       "Caf\xC3\xA9\nCaf\xC3\xA9\nCaf\xC3\xA9\n" + polish,
       nullptr,
       kTextUtf8Mixed,
       "windows-1250",
       {},
       ""},
      {"a line that pairs up as UTF-8 among ten 8-bit lines",
       russian_lines + "\xC5\xB8!\n",
       nullptr,
       kText8Bit,
       "windows-1251",
       {},
       ""},
      {"one line in UTF-8 among nine 8-bit lines",
       "\xC3\xA9\n" + russian_lines.substr(russian_lines.size() / 10),
       "windows-1251",
       kTextUtf8Mixed,
       "windows-1251",
       {2, 3, 4, 5, 6, 7, 8, 9, 10},
       ""},
      {"a whole 8-bit text", russian, nullptr, kText8Bit, "windows-1251", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.bytes;
    DecodedUtf8 decoded;
    ASSERT_TRUE(DecodeSubtitleTextToUtf8(bytes, c.input_page ? FindCodePage(c.input_page) : nullptr, decoded));
    EXPECT_EQ(c.encoding, decoded.encoding);
    EXPECT_STREQ(c.page, decoded.page ? decoded.page->name : nullptr);
    EXPECT_EQ(decoded.page != nullptr && !c.input_page, decoded.page_detected);
    if (!c.page_lines.empty()) {
      EXPECT_EQ(c.page_lines, decoded.page_lines);
    }
    if (!c.text.empty()) {
      EXPECT_EQ(c.text, decoded.text);
    }
  }
}

TEST(DecodeSubtitleText, AGivenPageIsUsedForTextThatIsNotUtf8) {
  DecodedText decoded;
  ASSERT_TRUE(DecodeSubtitleText("\xA3\xF3\x64\xBC", FindCodePage("iso-8859-2"), decoded));
  EXPECT_EQ(kText8Bit, decoded.encoding);
  EXPECT_STREQ("iso-8859-2", decoded.page->name);
  EXPECT_FALSE(decoded.page_detected);
  EXPECT_TRUE(U"Łódź" == decoded.text);
}

}  // namespace

// Dialogue in the scripts that no page the overlay shows holds: read in its
// page, given or detected, it is the text it was made from; the detection
// names the page, never windows-1252 in its stead.
TEST(DecodeSubtitleTextToUtf8, DialogueInTheOtherScriptsIsReadInItsPage) {
  for (const OtherScriptDialogue& d : kOtherScriptDialogue) {
    SCOPED_TRACE(d.page);
    const CodePage* page = FindInputCodePage(d.page);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(IsInputOnlyPage(*page));
    for (const CodePage* given : {page, static_cast<const CodePage*>(nullptr)}) {
      std::string bytes = d.bytes;
      DecodedUtf8 decoded;
      ASSERT_TRUE(DecodeSubtitleTextToUtf8(bytes, given, decoded));
      EXPECT_EQ(kText8Bit, decoded.encoding);
      EXPECT_STREQ(given ? d.page : d.detected, decoded.page->name) << (given ? "given" : "detected");
      EXPECT_EQ(given == nullptr, decoded.page_detected);
      EXPECT_EQ("", decoded.unknown_page);
      EXPECT_EQ(d.utf8, decoded.text) << (given ? "given" : "detected");
    }
  }
}

// A multi-byte page's sequences: what stands for no character takes its lead
// byte, and the byte after it unless that is ASCII, which is then itself.
TEST(DecodeSubtitleText, AMultiBytePageReadsEachSequenceOrMarksIt) {
  const std::u32string X = std::u32string(1, kReplacementCharacter);
  const struct {
    const char* page;
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"shift_jis", "\x82\xA0\xB1 \x82 a\x82", U"\u3042\uFF71 " + X + U" a" + X},
      {"shift_jis", "\x85\x80!", X + U"!"},                               // a row the page leaves empty
      {"euc-jp", "\xA4\xA2\x8E\xB1\x8F\xB0\xA1", U"\u3042\uFF71\u4E02"},  // two bytes, kana, three bytes
      // Two bytes, and four: the first, one of a run, and one that stands for U+FFFF, no character.
      {"gb18030", "\xC4\xE3\x81\x30\x81\x30\x81\x39\xEF\x30\x84\x31\xA4\x39!", U"\u4F60\u0080\u3401" + X + U"!"},
      {"big5", "\xA7\x41\xA6\x6E", U"\u4F60\u597D"},
      {"euc-kr", "\xBE\xC8\x81\x41", U"\uC548\uAC02"},  // KS X 1001 and a syllable of its Windows form
      // ISO-2022-JP by its sets: JIS X 0208, JIS X 0201 Roman and kana, JIS X 0212, ASCII again.
      {"iso-2022-jp", "\x1B$B$\"\x1B(J\\~\x1B(I1\x1B$(D0!\x1B(B\\~", U"\u3042\u00A5\u203E\uFF71\u4E02\\~"},
      // A line end goes back to ASCII; the 1990 announcer keeps the set; a half pair and a byte beyond 0x7F
      // stand for nothing; an escape of no set is itself.
      {"iso-2022-jp", "\x1B$B$\"\n$\"\x1B&@\x1B$B$\"$", U"\u3042\n$\"\u3042" + X},
      {"iso-2022-jp", "\x1B(Z\x1B$B\xA4\xA2", U"\x1B(Z" + X + X},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    DecodedText decoded;
    ASSERT_TRUE(DecodeSubtitleText(c.bytes, FindInputCodePage(c.page), decoded));
    EXPECT_EQ(kText8Bit, decoded.encoding);
    EXPECT_TRUE(c.text == decoded.text) << ToUtf8(decoded.text);
  }
}

// A page that uchardet names and the tools can't read is named, and the text
// read as windows-1252: never that page replaced in silence.
TEST(DetectCodePage, APageTheToolsCantReadIsNamed) {
  const struct {
    const char* what;
    std::string bytes;
    const char* named;
  } cases[] = {
      {"Chinese in EUC-TW",
       "1\n00:00:01,000 --> "
       "00:00:02,"
       "500\n\xC9\xA3\xC7\xEF\xA1\xA2\xCE\xA5\xC5\xAE\xA1\xA2\xC4\xF4\xC5\xB2\xD1\xAB\xEB\xFB\xED\xB5\xA1\xA9\n\n2\n00:"
       "00:03,000 --> "
       "00:00:04,"
       "500\n\xCA\xBC\xD0\xFE\xC7\xEF\xA1\xA2\xF5\xCD\xF5\xCD\xA1\xA4\xC9\xA3\xD2\xE0\xCB\xC4\xCA\xBC\xCE\xFB\xCE\xF0"
       "\xC4\xA7\xE3\xC3\xA1\xA9\n\n3\n00:00:05,000 --> "
       "00:00:06,"
       "500\n\xCA\xF4\xC8\xB4\xA1\xA2\xC8\xFE\xD1\xD2\xEF\xD0\xCD\xA2\xC7\xE3\xCF\xC4\xE3\xD0\xE6\xD3\xCA\xC6\xCC\xAF"
       "\xC4\xA7\xC4\xA1\xD8\xE9\xC4\xD1\xD9\xAF\xCE\xEC\xA1\xA4\n\n",
       "EUC-TW"},
      {"a line of Latin-1 that uchardet takes for a DOS page", "Na\xEFve\n", "IBM852"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string named;
    EXPECT_STREQ("windows-1252", DetectCodePage(c.bytes, &named)->name);
    EXPECT_EQ(c.named, named);
    std::string bytes = c.bytes;
    DecodedUtf8 decoded;
    ASSERT_TRUE(DecodeSubtitleTextToUtf8(bytes, nullptr, decoded));
    EXPECT_EQ(c.named, decoded.unknown_page);
  }
  std::string named;
  DetectCodePage("Caf\xE9 cr\xE8me et g\xE2teau, s'il vous pla\xEEt.\n", &named);
  EXPECT_EQ("", named) << "a page the tools read";
}
