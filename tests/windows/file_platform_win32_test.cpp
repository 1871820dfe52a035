// The tools' Windows platform file: UTF-8 names to the UTF-16 of the wide
// calls and back, and files made, found, renamed and removed by names that
// the ANSI code page can't hold, under exactly those names.
#include "tools/common/io/file_platform_win32.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <wchar.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/common/io/file_platform.h"

using namespace zamo;

namespace {

struct Name {
  const char* utf8;
  const wchar_t* wide;
};

// Polish, Russian, Greek, and a character beyond the 16-bit range (a
// surrogate pair in UTF-16).
const Name kNames[] = {
    {"\xC5\xBC\xC3\xB3\xC5\x82w", L"\u017C\u00F3\u0142w"},                                          // żółw
    {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", L"\u041C\u043E\u0441\u043A\u0432\u0430"},  // Москва
    {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", L"\u0391\u03B8\u03AE\u03BD\u03B1"},                // Αθήνα
    {"film \xF0\x9F\x8E\xAC", L"film \xD83C\xDFAC"},                                                // U+1F3AC
};

std::wstring Utf16(const std::string& text) {
  std::wstring wide;
  EXPECT_TRUE(Utf8ToUtf16(text.c_str(), wide));
  return wide;
}

TEST(FilePlatformWin32, NamesGoToUtf16AndBackUnchanged) {
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.utf8);
    std::wstring wide;
    ASSERT_TRUE(Utf8ToUtf16(name.utf8, wide));
    EXPECT_TRUE(wide == name.wide);
    EXPECT_EQ(name.utf8, Utf16ToUtf8(wide.c_str()));
  }
}

TEST(FilePlatformWin32, TextThatIsNotUtf8IsRefusedAndNoFileIsMade) {
  ScopedTempDir dir;
  const char* const kNotUtf8[] = {
      "l\xF3"
      "dz",                // windows-1252's ó: a name in the ANSI code page
      "\xC5",              // a character cut short
      "\xC0\xAF",          // an overlong "/"
      "\xED\xA0\x80",      // a surrogate, which UTF-8 never holds
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
  };
  for (const char* text : kNotUtf8) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::wstring wide = L"left over";
    EXPECT_FALSE(Utf8ToUtf16(text, wide));
    EXPECT_TRUE(wide.empty());
    const std::string path = dir.File(text);
    errno = 0;
    EXPECT_EQ(nullptr, PlatformCreateNewFile(path.c_str(), nullptr));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_EQ(nullptr, PlatformOpenForReading(path.c_str()));
  }
  EXPECT_EQ("\xEF\xBF\xBD", Utf16ToUtf8(L"\xD800")) << "a lone surrogate becomes U+FFFD";
}

TEST(FilePlatformWin32, FilesAreMadeFoundRenamedAndRemovedByTheirOwnNames) {
  ScopedTempDir dir;
  for (const Name& name : kNames) {
    SCOPED_TRACE(name.utf8);
    const std::string path = dir.File(std::string(name.utf8) + ".txt");
    const std::wstring wide_path = Utf16(dir.path()) + L"/" + name.wide + L".txt";
    FILE* made = PlatformCreateNewFile(path.c_str(), nullptr);
    ASSERT_NE(nullptr, made);
    fputs("made", made);
    fclose(made);
    FILE* found = _wfopen(wide_path.c_str(), L"rb");
    ASSERT_NE(nullptr, found) << "not under the wide name";
    fclose(found);
    EXPECT_EQ(nullptr, PlatformCreateNewFile(path.c_str(), nullptr)) << "made over an existing file";

    FileIdentity identity{0, 0}, renamed_identity{0, 0};
    ASSERT_EQ(kPathRegularFile, InspectPath(path.c_str(), identity));
    const std::string renamed = dir.File(std::string(name.utf8) + ".bis");
    ASSERT_TRUE(PlatformRenameOver(path.c_str(), renamed.c_str()));
    FileIdentity gone{0, 0};
    EXPECT_EQ(kPathMissing, InspectPath(path.c_str(), gone));
    ASSERT_EQ(kPathRegularFile, InspectPath(renamed.c_str(), renamed_identity));
    EXPECT_EQ(identity.file, renamed_identity.file) << "another file, not the one renamed";
    FILE* read = PlatformOpenForReading(renamed.c_str());
    ASSERT_NE(nullptr, read);
    char bytes[8] = {};
    EXPECT_EQ(4u, fread(bytes, 1, sizeof bytes, read));
    EXPECT_STREQ("made", bytes);
    fclose(read);
    EXPECT_TRUE(PlatformRemove(renamed.c_str()));
    EXPECT_EQ(kPathMissing, InspectPath(renamed.c_str(), gone));
  }
}

}  // namespace
