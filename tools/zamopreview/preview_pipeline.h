// The preview's frame pipeline: the movie source (movie_source.h) and the
// overlay buffer (overlay_buffer.h) joined in the order of the real chain.
// For each frame:
//   1. decode   the next frame in decode/output order; frame n is the n-th
//               of the movie's video packets, counted from 1 (as the video
//               library counts); a frame whose data doesn't decode repeats
//               the last one that did (PipelineDamagedFrames)
//   2. overlay  the overlay's own copy call (OverlayCopy) on the buffer, with
//               a movie record whose fifth word is the frame number: it draws
//               the active cue into the band
//   3. paint    the frame, converted by swscale into the buffer's format
//               in its rectangle at X,Y (straight into the buffer when the
//               rectangle lies wholly inside it, else copied, clipped to
//               it): it covers what the overlay drew where they overlap
// The buffer starts all zero and persists from frame to frame, as the
// software's does. The command line's outputs and the window (--play) all
// run on this API and nothing else of the tool.
//
// Audio: the pipeline decodes the movie's first audio track (left out, with
// PipelineAudioFault saying why, when it can't be decoded) as it demuxes
// the video and holds it as interleaved signed 16-bit samples at
// PipelineAudioRate() Hz and PipelineAudioChannels() channels (1 or 2; the
// track's own rate unless PipelineOptions::audio_rate asks for another).
// TakeAudio hands over what is held. The audio of a frame comes out at most
// a few packets after it (as the container interleaves them), so a player
// that keeps a few hundred milliseconds queued takes it after each NextFrame;
// after NextFrame returns false the rest of the track is held. A seek drops
// what is held and the audio before the frame sought: exact to the sample
// when the container counts time finer than samples, else to within its
// unit (a millisecond in Matroska and WebM).
//
// With an audio sink (SetPipelineAudioSink) the samples go to it as they
// are decoded and nothing is held: a movie whose audio goes on long after
// its last frame is written without holding it.
//
// Not thread-safe: one caller, one thread per pipeline.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "movie_source.h"
#include "preview_facts.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/file_io.h"
#include "tools/common/text/code_pages.h"

namespace zamo::zamopreview {

struct PipelineOptions {
  std::string movie;
  // The subtitle file, read as the overlay reads it when it is in the
  // overlay's form, else converted in memory as subconv converts it at the
  // movie's exact rate; empty: the movie's own, found by the overlay's rule
  // (its path with the last character replaced by 's'). No file there: no cues.
  std::string subtitles;
  std::string font;  // the overlay's font path; empty: subfont.ttf in the working directory
  // The page the subtitles are written in, which a conversion writes; null:
  // ISO 8859-1. A file in the overlay's form is read as it is.
  const CodePage* code_page;
  const CodePage* font_page;  // the page the font records, for the warnings' remedies; null: none
  uint32_t buffer_width;      // 0 (with height 0): 640x480 when the movie fits, else the movie's size
  uint32_t buffer_height;
  bool at_given;        // false: the movie centred in the buffer
  int32_t at_x, at_y;   // pixels: the movie's top left corner in the buffer
  uint32_t bits;        // 16 (RGB565) or 32 (bgr0, top byte 0)
  bool audio;           // decode the audio (TakeAudio); false: the audio packets are dropped
  uint32_t audio_rate;  // Hz of TakeAudio's samples; 0: the track's own
  // The run's facts of `movie` with these options, made once
  // (MakePreviewFacts): what the movie reader read, the geometry and the
  // cues. They must outlive the pipeline. Null: the pipeline makes its own.
  const PreviewFacts* facts;
  // What every file of the run is read and written through: the movie, the
  // subtitles, the font and the outputs. It must outlive the pipeline.
  const FileIo* io;
};

// The options with every default: 32 bits, the buffer and position chosen
// from the movie, audio decoded at its own rate.
PipelineOptions DefaultPipelineOptions();

struct PreviewPipeline;

// Opens the movie source and the overlay buffer (font and cues, OverlayOpen
// then the cues, the facts' or read once here: a seek replays them), all zero. No frame is decoded yet:
// PipelineFrame() is 0. Null with a one-line reason naming the file or the
// option in `error`: a movie FFmpeg can't read or without a video track, a
// buffer or position that can't be had.
PreviewPipeline* OpenPipeline(const PipelineOptions& options, std::string& error);

// Releases everything; null is allowed.
void ClosePipeline(PreviewPipeline* p);

// Decodes the next frame, runs the overlay's copy call and paints the frame:
// the buffer then holds what the software shows on that frame. False at the
// movie's end, or when the movie can't be decoded further (PipelineError
// then says why); the buffer keeps the last frame.
bool NextFrame(PreviewPipeline* p);
// NextFrame in its two steps, for a caller that pictures only some frames:
// the next frame decoded and the overlay's copy call run on it (the cue
// state and the band are then exact), the movie's rectangle left as the
// last paint left it; then, where the frame is pictured, the frame painted.
// A frame left unpainted costs no conversion, and the next paint covers the
// whole rectangle again. PaintFrame is false, with PipelineError, when the
// frame can't be converted.
bool NextFrameUnpainted(PreviewPipeline* p);
bool PaintFrame(PreviewPipeline* p);

// Makes frame `frame` (1 to the last) the current one, with the buffer and
// the cue state exactly as a straight run from frame 1 leaves them: the
// overlay's schedule is opened anew and run over the frames before it
// without drawing, then the frame is drawn and painted. The first seek reads
// every video packet once (no decoding) for an index of their presentation
// times; a movie whose packets all have one is sought from the key frame
// before the frame, each frame decoded numbered by its time. Any other (an
// AVI, whose packets have none) is decoded from its start. False, with
// PipelineError, when the movie has fewer frames; NextFrame then goes on
// from wherever decoding stopped.
bool SeekPipeline(PreviewPipeline* p, int64_t frame);

// The movie's frames: the index's count once a seek made one (this call
// makes it if none did), else the container's count, 0 when it has none.
int64_t PipelineFrameCount(PreviewPipeline* p);

const uint8_t* PipelineBuffer(const PreviewPipeline* p);
PreviewGeometry PipelineGeometryOf(const PreviewPipeline* p);
// The options' FileIo, which the pipeline and its outputs go through.
const FileIo& PipelineFileIo(const PreviewPipeline* p);
// The movie's frame rate, as the outputs code it.
FrameRate PipelineFrameRate(const PreviewPipeline* p);
// The number of the frame the buffer shows; 0 before the first.
int64_t PipelineFrame(const PreviewPipeline* p);
// The frame's presentation time in seconds from the movie's start.
double PipelineFrameTime(const PreviewPipeline* p);

// The cue the overlay shows on the current frame: its index in the cue
// table (1 to count; 0: none), its text as the file has it (in the file's
// code page; empty when none), and the wrapped lines joined with "\n".
uint32_t PipelineCue(const PreviewPipeline* p);
std::string PipelineCueText(const PreviewPipeline* p);
std::string PipelineCueLines(const PreviewPipeline* p);
// The cue table's size and its entries' frames, for a sheet or a cue list.
uint32_t PipelineCueCount(const PreviewPipeline* p);
bool PipelineCueFrames(const PreviewPipeline* p, uint32_t index, int32_t& start, int32_t& end);
// The line of the subtitle file on which each cue of the table begins:
// entry i for cue i (entry 0 unused), 0 where none is known.
std::vector<uint32_t> PipelineCueFileLines(const PreviewPipeline* p);

// Reads (or converts) the subtitles again (after the translator saved them) and brings
// the overlay to the state a straight run to the current frame gives with
// them, redrawing the current frame. False with `error` when they can't be
// read: the old cues stay.
bool ReloadPipelineCues(PreviewPipeline* p, std::string& error);

// The audio as TakeAudio gives it: rate 0 and channels 0 when the movie has
// no audio track (or audio wasn't asked for).
uint32_t PipelineAudioRate(const PreviewPipeline* p);
uint32_t PipelineAudioChannels(const PreviewPipeline* p);
// Moves up to `max_frames` sample frames (each `channels` samples) of the
// held audio into `samples`; returns how many it moved.
size_t TakeAudio(PreviewPipeline* p, int16_t* samples, size_t max_frames);

// The numbers of the frames whose data didn't decode, each shown as the
// last frame that did (black before the first), in order; of the frames
// made so far.
std::vector<int64_t> PipelineDamagedFrames(const PreviewPipeline* p);

// Why the movie's audio track is left out ("its audio (mp2) can't be
// decoded"); empty when it is in, or when there is none or none was asked.
const std::string& PipelineAudioFault(const PreviewPipeline* p);

// Receives `frames` sample frames (interleaved, at the pipeline's audio
// rate and channels); false, with a one-line reason in `error`, stops the
// pipeline: NextFrame then returns false, with PipelineError.
typedef MovieAudioSink PipelineAudioSink;
// Hands every sample decoded from now on to `sink` with `context` instead
// of holding it for TakeAudio; null goes back to holding.
void SetPipelineAudioSink(PreviewPipeline* p, PipelineAudioSink sink, void* context);

// Why a call failed last (a read error stays, though the frames decoded
// before it still come), one line naming the file; empty when none did.
const std::string& PipelineError(const PreviewPipeline* p);

}  // namespace zamo::zamopreview
