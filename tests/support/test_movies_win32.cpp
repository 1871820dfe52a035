// Running a program for the test movies, on Windows.
#include <process.h>

#include "test_movies.h"

int RunProgram(const std::vector<std::string>& argv) {
  // _spawnvp joins the arguments with blanks: each is quoted whole.
  std::vector<std::string> quoted;
  for (const std::string& arg : argv) quoted.push_back("\"" + arg + "\"");
  std::vector<const char*> args;
  for (const std::string& arg : quoted) args.push_back(arg.c_str());
  args.push_back(nullptr);
  const intptr_t status = _spawnvp(_P_WAIT, argv[0].c_str(), args.data());
  return status < 0 ? -1 : static_cast<int>(status);
}

const char* WhyNoFfmpeg() {
  return "the ffmpeg command can't run here: the Windows tests run under Wine, which starts no host program";
}
