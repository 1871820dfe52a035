// The movie writer of -o OUT (movie_writer.cpp), which the movie output
// drives: a movie of one kind (movie_kinds.h) written by the tools' output
// rules, into a temporary file beside OUT, renamed over it at the finish,
// removed on any failure. The frames and the sound are encoded on a thread
// of the writer's own, in the order they are handed over, while the caller
// makes the next frames (in line, into the same file, where no thread can
// be started): a failure of their encoding is said by the next call, or by
// the finish.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "movie_kinds.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/file_io.h"

namespace zamo::zamopreview {

struct MovieWriter;
// A movie of buffers of `geometry` at `rate`. Null with a one-line reason
// naming `path` in `error`, never over one of `inputs`. `audio_channels` 0:
// no audio track. Written through `io`, which must outlive the writer.
MovieWriter* OpenMovieWriter(const FileIo& io, const std::string& path, const MovieKind& kind,
                             const PreviewGeometry& geometry, FrameRate rate, uint32_t audio_rate,
                             uint32_t audio_channels, const std::vector<std::string>& inputs, std::string& error);
// The buffer as the next frame, copied: the buffer may change on return.
bool WriteMovieFrame(MovieWriter* writer, const uint8_t* buffer, std::string& error);
// Interleaved samples at the writer's audio rate and channels.
bool WriteMovieAudio(MovieWriter* writer, const int16_t* samples, size_t frames, std::string& error);
// Flushes the encoders and puts OUT in place.
bool FinishMovie(MovieWriter* writer, std::string& error);
// Releases the writer; OUT stays as it was unless FinishMovie succeeded.
void CloseMovieWriter(MovieWriter* writer);

}  // namespace zamo::zamopreview
