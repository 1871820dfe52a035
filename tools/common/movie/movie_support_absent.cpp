// A build without FFmpeg's libraries reads no movie.
#include "movie_support.h"

namespace zamo {

bool MovieReaderBuilt() { return false; }

bool ReadMovieInfoIfBuilt(const std::string& path, MovieInfo& info, std::string& error) {
  info = MovieInfo();
  error = path + ": not read: this build of the tools reads no movies";
  return false;
}

}  // namespace zamo
