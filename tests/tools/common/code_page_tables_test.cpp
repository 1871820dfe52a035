// The committed code-page tables are the generator's output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "test_support.h"

namespace {

// The committed header is what the script makes from this machine's glibc
// today: nobody edited it by hand and no converter changed underneath it.
TEST(CodePageTables, RegeneratingFromIconvGivesTheCommittedHeader) {
  ScopedTempDir dir;
  const std::string source = ZAMO_SOURCE_DIR;
  const std::string output = dir.File("code_page_tables.h");
  const std::string command =
      "sh '" + source + "/tools/codepages/generate_codepages.sh' > '" + output + "'";
  ASSERT_EQ(0, system(command.c_str())) << command;
  const std::string made = ReadFileBytes(output);
  const std::string committed = ReadFileBytes(source + "/tools/common/code_page_tables.h");
  ASSERT_FALSE(made.empty());
  if (made != committed) {
    size_t at = 0;
    while (at < made.size() && at < committed.size() && made[at] == committed[at]) ++at;
    size_t line = 1;
    for (size_t i = 0; i < at; ++i) line += committed[i] == '\n';
    FAIL() << "the regenerated header differs from the committed one from line " << line
           << "; run the script as its header comment says and review the diff";
  }
}

}  // namespace
