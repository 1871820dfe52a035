// zamopreview: the translator's preview. A movie decoded by FFmpeg, each
// frame shown as the software shows it: the overlay's own copy call draws
// the frame's cue into a buffer of the software's geometry, then the frame
// is copied into its rectangle (preview_pipeline.h).
//
// The outputs, any of them in one run, at least one:
//   -o OUT         the movie as shown, with the movie's audio: .mkv FFV1
//                  (bgr0) + FLAC, every frame the buffer byte for byte;
//                  .webm VP8 + Opus; .mp4 MPEG-4 Part 2 + AAC
//   --stills DIR   DIR/frame-NNNNNN.png for each frame of --frames
//   --sheet FILE   one picture: each cue's first shown frame, labelled
//   --play         a window that plays it (play.cpp)
// `--info MOVIE` prints what the movie holds instead.
#pragma once

#include <string>

#include "tools/common/cli/exit_status.h"
#include "tools/common/io/file_io.h"

namespace zamo::zamopreview {

// The command line without the program name; what goes to standard output
// is appended to `out`, the messages to `err`. Returns the exit status: 0
// done, 2 a usage fault, a movie that can't be read or an output that can't
// be written (one line naming the option or the file). Every output is
// checked before a frame is decoded, and written whole or not at all. Every
// file is read and written through `io`.
ExitStatus RunZamopreview(int argc, const char* const argv[], std::string& out, std::string& err,
                          const FileIo& io = PlatformFileIo());

}  // namespace zamo::zamopreview
