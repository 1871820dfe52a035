// The committed code-page and transliteration tables are the generators'
// output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "test_support.h"

namespace {

// The committed headers are what the scripts make from this machine's glibc
// today: nobody edited them by hand and no converter changed underneath them.
TEST(CodePageTables, RegeneratingFromIconvGivesTheCommittedHeaders) {
  const struct {
    const char* script;
    const char* header;
  } generated[] = {
      {"generate_codepages.sh", "code_page_tables.h"},
      {"generate_transliteration.sh", "transliteration_tables.h"},
  };
  for (const auto& g : generated) {
    SCOPED_TRACE(g.header);
    ScopedTempDir dir;
    const std::string source = ZAMO_SOURCE_DIR;
    const std::string output = dir.File(g.header);
    const std::string command = "sh '" + source + "/tools/codepages/" + g.script + "' > '" + output + "'";
    ASSERT_EQ(0, system(command.c_str())) << command;
    const std::string made = ReadFileBytes(output);
    const std::string committed = ReadFileBytes(source + "/tools/common/" + g.header);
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
}

}  // namespace
