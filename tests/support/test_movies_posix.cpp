// Running a program for the test movies, on POSIX.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "test_movies.h"

extern char** environ;

int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which must stay unchanged until the spawn; the
  // closing null tells posix_spawnp where the arguments end.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Reading from /dev/null, the child meets an end of file at once and can't wait for input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A child ended by a signal has no exit status, so it gives -1 as well.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* WhyNoFfmpeg() { return "the ffmpeg command is not installed"; }
