// The movie reader of a build that has FFmpeg's libraries.
#include "movie_support.h"

namespace zamo {

bool MovieReaderBuilt() { return true; }

bool ReadMovieInfoIfBuilt(const std::string& path, MovieInfo& info, std::string& error) {
  return ReadMovieInfo(path, info, error);
}

}  // namespace zamo
