// The committed code-page, input-page, transliteration, composition and case-folding tables
// are the generators' output.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

void ExpectRegenerated(const char* script, const char* header) {
  SCOPED_TRACE(header);
  ScopedTempDir dir;
  const std::string source = ZAMO_SOURCE_DIR;
  const std::string output = dir.File(header);
  const std::string command = "sh '" + source + "/tools/common/text/generated/" + script + "' > '" + output + "'";
  ASSERT_EQ(0, system(command.c_str())) << command;
  const std::string made = ReadFileBytes(output);
  const std::string committed = ReadFileBytes(source + "/tools/common/text/generated/" + header);
  ASSERT_FALSE(made.empty());
  if (made != committed) {
    size_t at = 0;
    while (at < made.size() && at < committed.size() && made[at] == committed[at]) ++at;
    size_t line = 1;
    for (size_t i = 0; i < at; ++i) line += committed[i] == '\n';
    ADD_FAILURE() << "the regenerated header differs from the committed one from line " << line
                  << "; run the script as its header comment says and review the diff";
  }
}

// The committed headers are what the scripts make from this machine's glibc
// today: nobody edited them by hand and no converter changed underneath them.
TEST(CodePageTables, RegeneratingFromIconvGivesTheCommittedHeaders) {
  ExpectRegenerated("generate_codepages.sh", "code_page_tables.h");
  ExpectRegenerated("generate_transliteration.sh", "transliteration_tables.h");
  ExpectRegenerated("generate_input_pages.sh", "input_page_tables.h");
}

// The Unicode data (Debian's package unicode-data) is needed for making the
// composition table, not for the build; scripts/setup installs it, so the
// test runs skip this only on a machine set up by hand without it.
TEST(CodePageTables, RegeneratingFromTheUnicodeDataGivesTheCommittedCompositionTable) {
  if (access("/usr/share/unicode/UnicodeData.txt", R_OK) != 0) GTEST_SKIP() << "no Unicode data (unicode-data)";
  ExpectRegenerated("generate_composition.sh", "composition_tables.h");
}

TEST(CodePageTables, RegeneratingFromTheUnicodeDataGivesTheCommittedCaseFoldingTable) {
  if (access("/usr/share/unicode/CaseFolding.txt", R_OK) != 0) GTEST_SKIP() << "no Unicode data (unicode-data)";
  ExpectRegenerated("generate_case_folding.sh", "case_folding_tables.h");
}

}  // namespace
