// The movie reader for the tools that also build without it (the Windows
// build, until its FFmpeg libraries land): whether this build reads movies,
// and ReadMovieInfo where it does. The build takes movie_support_built.cpp
// or movie_support_absent.cpp.
#pragma once

#include <string>

#include "movie_reader.h"

namespace zamo {

// Whether this build reads movies; a tool offers its movie options only then.
bool MovieReaderBuilt();

// ReadMovieInfo where the build reads movies; else false, with `error`
// naming the file and saying that this build reads none.
bool ReadMovieInfoIfBuilt(const std::string& path, MovieInfo& info, std::string& error);

}  // namespace zamo
