// What zamopreview's stages share: the geometry and the painting, the run's
// cues, the movie's container, and the outputs made from the pipeline.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "preview_pipeline.h"
#include "subtitle_input.h"
#include "tools/common/movie/movie_reader.h"

namespace zamo::zamopreview {

// --- geometry and paint (paint.cpp)

// The buffer's size and the movie's place in it from the options, for a
// movie of `movie_width` x `movie_height`. False with `error` naming the
// option when the buffer can't be had or the place lies outside it.
bool MakeGeometry(const PipelineOptions& options, uint32_t movie_width, uint32_t movie_height,
                  PipelineGeometry& geometry, std::string& error);

// Sets the top byte of every 32-bit pixel to 0, as the software's bgr0 has it.
void ClearTopBytes(uint8_t* pixels, size_t bytes);

// Copies the frame (movie_width x movie_height pixels of the buffer's
// format, rows packed) into its rectangle of the buffer, clipped to it.
void PasteFrame(const PipelineGeometry& geometry, const uint8_t* frame, uint8_t* buffer);

// The buffer widened to bgr0 rows of width x 4 bytes, for the encoder: 32-bit
// pixels as they are, 16-bit 5-6-5 pixels as Widen565 widens them.
std::vector<uint8_t> WidenToBgr0(const PipelineGeometry& geometry, const uint8_t* buffer);

// --- the run's cues (cues.cpp)

// What the movie reader read of `path`, as the subtitle input and the
// warnings take it.
PreviewMovie PreviewMovieOf(const std::string& path, const MovieInfo& info);

// The subtitle input of the run: SUBTITLES (or the movie's own file, by the
// overlay's rule) and --codepage. The one place that says where the cues
// come from, for the run's warnings and the pipeline alike.
SubtitleInput RunSubtitleInput(const PipelineOptions& options);

// The run's cues read (or converted at `movie`'s rate) by LoadPreviewCues,
// its report dropped. False with one line naming the file in `error` when
// no preview can be made of them.
bool LoadRunCues(const PipelineOptions& options, const PreviewMovie& movie, PreviewCues* cues, std::string& error);

// Replaces the state's cue table by `cues`' (none when the movie has no
// subtitle file). False when the table's memory can't be had.
bool PutRunCues(overlay::OverlayState& s, const PreviewCues& cues);

// The line of the run's subtitle file on which each cue of the pipeline's
// table begins: entry i for cue i (entry 0 unused), 0 where none is known.
std::vector<uint32_t> RunCueLines(const PreviewPipeline* p);

// --- option texts (options.cpp)

// "WxH", "X,Y" and "30,45,100-110": false when the text is not one.
bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height);
bool ParsePosition(const std::string& text, int32_t& x, int32_t& y);
struct FrameRange {
  int64_t first, last;  // inclusive, from 1
};
bool ParseFrameList(const std::string& text, std::vector<FrameRange>& ranges);
bool InFrameList(const std::vector<FrameRange>& ranges, int64_t frame);

// --- the outputs

// --play (play.cpp): plays the movie in a window on a pipeline opened with
// `options` until the viewer closes it. Returns the exit status: 1 when it
// played without the movie's audio, which couldn't be decoded (a warning
// on standard error said so), 2 with a one-line reason in `error`.
int PlayPreview(const PipelineOptions& options, std::string& error);

// -o (movie_output.cpp). The kinds of movie OUT's extension chooses.
enum MovieKind {
  kMovieNone = 0,
  kMovieLossless,  // .mkv: FFV1 (bgr0) + FLAC
  kMovieWeb,       // .webm: VP8 + Opus
  kMovieMp4,       // .mp4: MPEG-4 Part 2 + AAC
};
MovieKind MovieKindOf(const std::string& path);
// Whether the kind's video encoder codes a buffer of `geometry`, by opening
// it alone: false with a one-line reason naming -o `path` and the sizes the
// encoder takes. Called before a frame is decoded.
bool CheckMovieSize(const std::string& path, MovieKind kind, const PipelineGeometry& geometry, std::string& error);
// The audio rate the kind's audio encoder takes for a track of `rate` Hz.
uint32_t AudioRateFor(MovieKind kind, uint32_t rate);

// A movie being written by the tools' output rules: into a temporary file
// beside OUT, renamed over it at the finish, removed on any failure.
struct MovieWriter;
// Null with a one-line reason naming `path` in `error`, never over one of
// `inputs`. `audio_channels` 0: no audio track.
MovieWriter* OpenMovieWriter(const std::string& path, MovieKind kind, const PipelineGeometry& geometry,
                             uint32_t audio_rate, uint32_t audio_channels, const std::vector<std::string>& inputs,
                             std::string& error);
// The buffer as the next frame.
bool WriteMovieFrame(MovieWriter* writer, const uint8_t* buffer, std::string& error);
// Interleaved samples at the writer's audio rate and channels.
bool WriteMovieAudio(MovieWriter* writer, const int16_t* samples, size_t frames, std::string& error);
// Flushes the encoders and puts OUT in place.
bool FinishMovie(MovieWriter* writer, std::string& error);
// Releases the writer; OUT stays as it was unless FinishMovie succeeded.
void CloseMovieWriter(MovieWriter* writer);

// That the outputs -o `output`, --sheet `sheet` (with every page it may
// have: `sheet` itself, then "<stem>-2<extension>" on) and the stills of
// --stills `stills` name files of their own, and that no still is one of
// `inputs`, compared as CheckOutputTarget compares an output with its
// inputs, whether the files exist yet or not (output_names.cpp). Empty
// names are outputs not made. False with one line naming both in `error`.
bool CheckOutputNames(const std::string& output, const std::string& sheet, const std::string& stills,
                      const std::vector<std::string>& inputs, std::string& error);

// --stills and --sheet (pictures.cpp).
// The still of frame `frame` in `dir`: DIR/frame-NNNNNN.png.
std::string StillPath(const std::string& dir, int64_t frame);
// What a sheet's tile shows: a cue, and the buffer on its first shown frame.
struct SheetTile {
  uint32_t cue;                    // 1 to count
  uint32_t line;                   // the cue's line in the subtitle file; 0 when not known
  int32_t start_frame, end_frame;  // as the file has them, end exclusive
  int64_t shown_frame;             // the first frame it was shown on; 0: never shown
  std::vector<uint8_t> rgb;        // the thumbnail, kThumbWidth... of the tile; empty when never shown
};
// A thumbnail of the buffer, for a tile.
std::vector<uint8_t> MakeThumbnail(const PipelineGeometry& geometry, const uint8_t* buffer);
// The sheet of `tiles` as 8-bit RGB, `width` x `height` pixels.
std::vector<uint8_t> DrawSheet(const PipelineGeometry& geometry, const std::vector<SheetTile>& tiles, uint32_t& width,
                               uint32_t& height);

}  // namespace zamo::zamopreview
