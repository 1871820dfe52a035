// Makes every movie of MoviesMadeBeforehand into one folder, on the host, for
// the Windows build's tests: they run under Wine, where the ffmpeg command
// can't, and copy their movies from the folder (ZAMO_TEST_MOVIES). Without
// ffmpeg it makes none, and says so: those tests then skip, naming why.
//
//   make_test_movies <folder>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "test_movies.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_test_movies <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code failed;
  std::filesystem::remove_all(folder, failed);
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    fprintf(stderr, "make_test_movies: %s: cannot be made: %s\n", folder.c_str(), failed.message().c_str());
    return 1;
  }
  if (!FfmpegAvailable()) {
    printf("make_test_movies: %s; the tests that need movies will skip\n", WhyNoFfmpeg());
    return 0;
  }
  // The first is made last: the tests take its file for the sign that all are there.
  const std::vector<TestMovie> movies = MoviesMadeBeforehand();
  for (size_t i = movies.size(); i-- > 0;) {
    std::string error;
    if (!EncodeTestMovie(movies[i], folder + "/" + MadeBeforehandName(movies[i]), error)) {
      fprintf(stderr, "make_test_movies: %s\n", error.c_str());
      return 1;
    }
  }
  printf("make_test_movies: %zu movies in %s\n", movies.size(), folder.c_str());
  return 0;
}
