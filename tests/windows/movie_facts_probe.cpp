// Everything the movie reader says of each movie named, one line a movie
// (or its refusal), after three lines of the FFmpeg the program was linked
// with: its configure line, then the decoders and the encoders it can
// find, in byte order of their names. Linked once with each of the Windows
// build's FFmpegs, so that a script can hold the two to the same lines.
//
//   movie_facts_probe <movie>...
#include <inttypes.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include "tools/common/io/file_io.h"
#include "tools/common/movie/movie_reader.h"

namespace {

void PrintCodecs(const char* kind, int (*is_kind)(const AVCodec*)) {
  std::vector<std::string> names;
  void* at = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&at))
    if (is_kind(codec)) names.push_back(codec->name);
  std::sort(names.begin(), names.end());
  printf("%s:", kind);
  for (const std::string& name : names) printf(" %s", name.c_str());
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  printf("configuration: %s\n", avutil_configuration());
  PrintCodecs("decoders", av_codec_is_decoder);
  PrintCodecs("encoders", av_codec_is_encoder);
  for (int i = 1; i < argc; ++i) {
    zamo::MovieInfo info;
    std::string error;
    if (!zamo::ReadMovieInfo(zamo::PlatformFileIo(), argv[i], info, error)) {
      printf("%s: refused: %s\n", argv[i], error.c_str());
      continue;
    }
    printf("%s: %s %s stream %d %dx%d rate %" PRId64 "/%" PRId64 " frames %" PRId64 " counted %d duration %" PRId64
           " ms data_end %" PRIu64 " uneven %" PRId64 " ms at %" PRId64,
           argv[i], info.format.c_str(), info.video_codec.c_str(), info.video_stream, int(info.width), int(info.height),
           info.rate.numerator, info.rate.denominator, info.frames, int(info.frames_counted), info.duration_ms,
           info.data_end, info.uneven_ms, info.uneven_frame);
    for (const zamo::MovieAudioTrack& track : info.audio)
      printf(" audio %d %s %d Hz %d channels", track.stream_index, track.codec.c_str(), track.sample_rate,
             track.channels);
    printf("\n");
  }
  return 0;
}
