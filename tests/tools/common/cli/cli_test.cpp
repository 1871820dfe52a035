// The command line that every tool shares.
#include "tools/common/cli/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zamo;

namespace {

struct Parsed {
  bool go_on;
  ExitStatus status;
  std::string out, err;
  std::string page, in;
  bool json;
};

// A tool of the shape of the real ones: an option with a value, a flag and a
// file.
Parsed Parse(std::vector<const char*> args) {
  CLI::App app("Checks a file.", "subtool");
  // kExitFindings, which the parser never gives, shows a status left unset.
  Parsed p{false, kExitFindings, "", "", "", "", false};
  app.add_option("--codepage", p.page, "the code page");
  app.add_flag("--json", p.json, "JSON output");
  app.add_option("IN", p.in, "the file")->required();
  p.go_on = ParseCommandLine(app, static_cast<int>(args.size()), args.data(), p.out, p.err, p.status);
  return p;
}

TEST(CommandLine, OptionValuesComeSeparateOrAfterAnEqualsSign) {
  // The same three values in three orders; in the last one "--" ends the options, and in.bis after
  // it is still taken as the file.
  for (const std::vector<const char*>& args :
       std::vector<std::vector<const char*>>{{"--codepage", "cp1250", "--json", "in.bis"},
                                             {"in.bis", "--codepage=cp1250", "--json"},
                                             {"--json", "--codepage", "cp1250", "--", "in.bis"}}) {
    SCOPED_TRACE(args[0]);
    const Parsed p = Parse(args);
    EXPECT_TRUE(p.go_on) << p.err;
    EXPECT_EQ("cp1250", p.page);
    EXPECT_EQ("in.bis", p.in);
    EXPECT_TRUE(p.json);
    EXPECT_EQ("", p.out + p.err);
  }
}

// A file name with a slash in front is a file, on Windows too.
TEST(CommandLine, ASlashStartsAFileNameNotAnOption) {
  const Parsed p = Parse({"/codepage"});
  EXPECT_TRUE(p.go_on) << p.err;
  EXPECT_EQ("/codepage", p.in);
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const Parsed help = Parse({"--help"});
  EXPECT_FALSE(help.go_on);
  EXPECT_EQ(kExitClean, help.status);
  EXPECT_NE(std::string::npos, help.out.find("subtool")) << help.out;
  for (const char* option : {"--codepage", "--json", "--version", "IN"})
    EXPECT_NE(std::string::npos, help.out.find(option)) << option;
  EXPECT_EQ("", help.err);

  const Parsed version = Parse({"--version"});
  EXPECT_FALSE(version.go_on);
  EXPECT_EQ(kExitClean, version.status);
  EXPECT_EQ("subtool 1.0.0\n", version.out);
  EXPECT_EQ("", version.err);
}

TEST(CommandLine, AFaultIsOneLineNamingTheOptionWithStatusTwo) {
  struct Case {
    std::vector<const char*> args;
    // A piece of text that the error message must contain.
    const char* named;
  };
  const Case cases[] = {
      {{"--codpage", "cp1250", "in.bis"}, "unknown option --codpage;"},
      {{"--codpage=cp1250"}, "unknown option --codpage;"},  // before the missing file
      {{"in.bis", "--codepage"}, "--codepage"},
      {{"--json=maybe", "in.bis"}, "--json"},
      {{"-x", "in.bis"}, "unknown option -x;"},
      {{"--codepage", "cp1250"}, "IN"},
      {{"in.bis", "other.bis"}, "other.bis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.go_on);
    EXPECT_EQ(kExitFailed, p.status);
    EXPECT_EQ("", p.out);
    // Position 0 means that the message starts with the tool's name.
    EXPECT_EQ(0u, p.err.find("subtool: ")) << p.err;
    EXPECT_NE(std::string::npos, p.err.find(c.named)) << p.err;
    // The first line feed must be the last character, which makes the message exactly one line. An
    // empty message would pass here, both sides being npos, but the check for the prefix has
    // already failed it.
    EXPECT_EQ(p.err.size() - 1, p.err.find('\n')) << p.err;
  }
}

// CLI11's own wording ("At Most 1 required but received 2") never reaches
// the user: each fault in the tools' words, naming the option as typed.
TEST(CommandLine, FaultsAreSaidInTheToolsWordsNotTheLibrarys) {
  struct Case {
    std::vector<const char*> args;
    const char* line;
  };
  const Case cases[] = {
      {{"--codepage", "a", "--codepage", "b", "in.bis"}, "--codepage is given more than once, and takes one value"},
      {{"--codepage=a", "in.bis", "--codepage=a"}, "--codepage is given more than once, and takes one value"},
      {{"in.bis", "--codepage"}, "--codepage needs a value"},
      {{"--codepage", "--json", "in.bis"}, "--codepage needs a value"},
      {{"--json=maybe", "in.bis"}, "--json is a switch: give it alone, without =maybe"},
      {{"in.bis", "other.bis"}, "one argument too many: other.bis"},
      {{"in.bis", "other.bis", "third.bis"}, "arguments too many: other.bis third.bis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.go_on);
    EXPECT_EQ(kExitFailed, p.status);
    EXPECT_EQ("subtool: " + std::string(c.line) + "; see subtool --help\n", p.err);
  }
  // A switch given a value it takes, and a value that looks like an option
  // the tool doesn't have, stand.
  const Parsed yes = Parse({"--json=yes", "--codepage", "-5", "in.bis"});
  EXPECT_TRUE(yes.go_on) << yes.err;
  EXPECT_EQ("-5", yes.page);
}

}  // namespace
