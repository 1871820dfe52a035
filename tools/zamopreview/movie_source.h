// The movie source: a movie demuxed and decoded by FFmpeg, frame by frame,
// with its sound. It knows nothing of the overlay: it gives frames, their
// numbers and times, and the frames' pixels in the buffer's format.
//
// Frame n is the n-th of the movie's video packets, counted from 1 (as the
// video library counts). A frame whose data doesn't decode repeats the last
// one that did (MovieSourceDamagedFrames), so the later frames keep their
// numbers.
//
// Audio: the source decodes the movie's first audio track (left out, with
// MovieSourceAudioFault saying why, when it can't be decoded) as it demuxes
// the video, and holds it as interleaved signed 16-bit samples at
// MovieSourceAudioRate() Hz and MovieSourceAudioChannels() channels (1 or 2).
// A seek drops what is held and the audio before the frame sought. With an
// audio sink the samples go to it as they are decoded and nothing is held.
//
// Not thread-safe: one caller, one thread per source.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/file_io.h"

namespace zamo {
struct MovieInfo;
}  // namespace zamo

namespace zamo::zamopreview {

struct MovieSourceOptions {
  std::string movie;  // the movie's path, UTF-8
  // What the movie reader read of it: the frames it holds, where its data
  // ends (the demuxer reads nothing past it).
  const MovieInfo* info;
  uint32_t bits;        // of the buffer's pixels the frames are converted to: 16 (RGB565) or 32 (bgr0)
  bool audio;           // decode the audio; false: the audio packets are dropped
  uint32_t audio_rate;  // Hz of the samples given; 0: the track's own
  // Where the source says why a call failed (one line naming the movie);
  // the caller's, which must outlive the source.
  std::string* error;
  const FileIo* io;  // what the movie is read through; it must outlive the source
};

struct MovieSource;

// Opens the movie and its decoders; no frame is decoded yet. Null with a
// one-line reason naming the movie in `error`: a movie FFmpeg can't read, one
// without a video track or whose video can't be decoded, or no memory.
MovieSource* OpenMovieSource(const MovieSourceOptions& options, std::string& error);
// Releases everything; null is allowed.
void CloseMovieSource(MovieSource* source);

// The size of the movie's frames, as the decoder gives them, and its frame
// rate as FFmpeg guesses it from the stream (what the outputs code it at).
uint32_t MovieSourceWidth(const MovieSource* source);
uint32_t MovieSourceHeight(const MovieSource* source);
FrameRate MovieSourceRate(const MovieSource* source);

// Makes the next frame (decoded, or repeated) the current one. False at the
// movie's end, or when it can't be decoded further (the error then says why).
bool NextMovieFrame(MovieSource* source);

// Makes frame `frame` (1 to the last) the current one, and drops the sound
// held before it. The first seek reads every video packet once (no decoding)
// for an index of their presentation times; a movie whose packets all have
// one is sought from the key frame before the frame, each frame decoded
// numbered by its time. Any other (an AVI, whose packets have none) is
// decoded from its start. False, with the error, when the movie has fewer
// frames; the source then stands wherever decoding stopped.
bool SeekMovieSource(MovieSource* source, int64_t frame);

// The current frame's pixels converted into the buffer's format, width x
// height of the movie, written at `pixels` with rows `pitch` bytes apart: a
// repeated frame is the last one decoded whole, converted again; before any
// picture, black. False, with the error, when the frame can't be converted.
// A frame no one looks at needs no conversion: the frames are decoded and
// counted (the damaged ones too) whether or not they are converted.
bool ConvertMovieFrameInto(MovieSource* source, uint8_t* pixels, size_t pitch);
// The same into the source's own rows, packed; null with the error.
const uint8_t* ConvertMovieFrame(MovieSource* source);

// The number of the current frame (0 before the first) and its
// presentation time in seconds from the movie's start.
int64_t MovieSourceFrame(const MovieSource* source);
double MovieSourceFrameTime(const MovieSource* source);

// The movie's frames: the index's count once a seek made one (this call
// makes it if none did), else the movie reader's count.
int64_t MovieSourceFrameCount(MovieSource* source);

// The numbers of the frames whose data didn't decode, in order, of the
// frames made the current one so far (by NextMovieFrame or a seek).
std::vector<int64_t> MovieSourceDamagedFrames(const MovieSource* source);

// The sound: rate 0 and channels 0 when the movie has no audio track (or
// audio wasn't asked for); why the track is left out ("its audio (mp2)
// can't be decoded"), empty when it is in.
uint32_t MovieSourceAudioRate(const MovieSource* source);
uint32_t MovieSourceAudioChannels(const MovieSource* source);
const std::string& MovieSourceAudioFault(const MovieSource* source);

// Moves up to `max_frames` sample frames of the held audio into `samples`;
// returns how many it moved.
size_t TakeMovieAudio(MovieSource* source, int16_t* samples, size_t max_frames);

// Receives `frames` sample frames (interleaved, at the source's audio rate
// and channels); false, with a one-line reason in `error`, stops the source.
typedef bool (*MovieAudioSink)(void* context, const int16_t* samples, size_t frames, std::string& error);
// Hands every sample decoded from now on to `sink` with `context` instead
// of holding it; null goes back to holding.
void SetMovieAudioSink(MovieSource* source, MovieAudioSink sink, void* context);

}  // namespace zamo::zamopreview
