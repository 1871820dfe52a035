// Fuzz harness of the movie reader: arbitrary bytes as a movie file, opened,
// probed where the header leaves the rate or size unknown, described and
// counted through ReadMovieInfoFromMemory. Either it reads a movie whose
// numbers hold together (a video stream, at least one frame, no negative
// size, a rate that is a fraction or none, the data's end and the uneven
// frame inside the movie), or it fails with one line that names the file;
// nothing is read outside the bytes, and counting ends.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "tools/common/movie/movie_reader.h"

using namespace zamo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = "fuzz.bik";
  MovieInfo info;
  std::string error;
  if (ReadMovieInfoFromMemory(data, size, name, info, error)) {
    if (info.video_stream < 0 || info.width < 0 || info.height < 0 || info.frames < 1) abort();
    if (info.data_end > size || info.uneven_ms < 0 || info.uneven_frame < 0 || info.uneven_frame > info.frames) abort();
    if ((info.uneven_ms == 0) != (info.uneven_frame == 0)) abort();
    if (info.rate.denominator < 0 || (info.rate.denominator > 0 && info.rate.numerator <= 0)) abort();
    if (info.duration_ms < 0) abort();
    for (const MovieAudioTrack& track : info.audio) {
      if (track.stream_index < 0 || track.stream_index == info.video_stream) abort();
    }
  } else {
    if (error.compare(0, name.size(), name) != 0 || error.find('\n') != std::string::npos) abort();
  }
  return 0;
}
