// A name found as Windows finds it: letter case aside, in any script, and
// given back as the directory holds it.
#include "tools/common/io/find_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/common/io/file_platform.h"
#include "tools/common/io/output_file.h"

using namespace zamo;

namespace {

TEST(FindFileIgnoringCase, FindsTheFileLetterCaseAsideAndNamesItAsTheDirectoryDoes) {
  ScopedTempDir dir(true);
  dir.Write("GOOD.BIS", "a");
  // ŻÓŁW.BIS, made by the tools' own writer, which names it in UTF-16 on
  // Windows (the test's streams would take the ANSI code page).
  std::string error;
  ASSERT_TRUE(WriteOutputFile(PlatformFileIo(), "\xC5\xBB\xC3\x93\xC5\x81W.BIS", "b", {}, error)) << error;
  dir.Write("exact.bis", "c");
  ASSERT_TRUE(PlatformMakeDirectory("sub"));
  dir.Write("sub/Deep.bis", "d");
  ASSERT_TRUE(PlatformMakeDirectory("folder.bis"));
  struct Case {
    const char* path;
    const char* found;  // null: none
  };
  const Case cases[] = {
      {"GOOD.BIs", "GOOD.BIS"},
      {"good.bis", "GOOD.BIS"},
      {"./GOOD.bis", "./GOOD.BIS"},
      {"\xC5\xBC\xC3\xB3\xC5\x82w.bis", "\xC5\xBB\xC3\x93\xC5\x81W.BIS"},  // żółw.bis
      {"exact.bis", "exact.bis"},
      {"sub/DEEP.BIS", "sub/Deep.bis"},
      {"missing.bis", nullptr},
      {"FOLDER.BIS", nullptr},  // a directory is no subtitle file
      {"sub/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string found;
    EXPECT_EQ(FindFileIgnoringCase(c.path, found), c.found != nullptr);
    if (c.found) {
      EXPECT_EQ(found, c.found);
    }
  }
}

}  // namespace
