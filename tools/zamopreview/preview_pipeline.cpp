// The frame pipeline: the movie source's frames through the overlay buffer,
// in the order of the real chain (decode, the overlay's copy call, paint).
#include "preview_pipeline.h"

#include <new>
#include <utility>

#include "overlay_buffer.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

struct PreviewPipeline {
  PipelineOptions options;
  std::string error;
  // The facts the pipeline made when it was handed none; `facts` points to
  // them or to the run's.
  PreviewFacts own_facts;
  const PreviewFacts* facts = nullptr;
  MovieSource* source = nullptr;
  OverlayBuffer* buffer = nullptr;
};

namespace {

// The facts when the pipeline is handed none: the movie read here (the
// cues are loaded once the movie opens).
bool MakeOwnFacts(PreviewPipeline* p, std::string& error) {
  PreviewFacts& facts = p->own_facts;
  if (!ReadMovieInfo(*p->options.io, p->options.movie, facts.info, error)) return false;
  facts.movie = PreviewMovieOf(p->options.movie, facts.info);
  return true;
}

// The facts' geometry when it was made for the decoder's size (the movie
// reader reads the size the decoder gives), else one made here for it.
bool SettleGeometry(const PreviewPipeline* p, PreviewGeometry& geometry, std::string& error) {
  const uint32_t width = MovieSourceWidth(p->source), height = MovieSourceHeight(p->source);
  if (p->options.facts && p->facts->geometry.movie_width == width && p->facts->geometry.movie_height == height) {
    geometry = p->facts->geometry;
    return true;
  }
  return MakeGeometry(p->options, width, height, geometry, error);
}

bool OpenParts(PreviewPipeline* p, std::string& error) {
  const bool own = !p->options.facts;
  if (own && !MakeOwnFacts(p, error)) return false;
  p->facts = own ? &p->own_facts : p->options.facts;
  const MovieSourceOptions source = {p->options.movie,      &p->facts->info, p->options.bits, p->options.audio,
                                     p->options.audio_rate, &p->error,       p->options.io};
  p->source = OpenMovieSource(source, error);
  PreviewGeometry geometry;
  if (!p->source || !SettleGeometry(p, geometry, error)) return false;
  if (own && !LoadCuesWithoutReport(p->options, p->facts->movie, &p->own_facts.cues, error)) return false;
  p->buffer = OpenOverlayBuffer(geometry, p->options.font, &p->facts->cues, *p->options.io, error);
  if (!p->buffer && error.empty()) error = p->options.movie + ": not enough memory to preview it";
  return p->buffer != nullptr;
}

}  // namespace

// A repeated frame is the last one decoded whole, converted again (a seek
// or a frame no output pictured may have passed it without converting);
// before any, the movie's rectangle is black. A rectangle wholly inside the
// buffer is converted straight into it, without a copy of the frame between.
bool PaintFrame(PreviewPipeline* p) {
  size_t pitch = 0;
  if (uint8_t* rectangle = MovieRectangleOf(p->buffer, pitch))
    return ConvertMovieFrameInto(p->source, rectangle, pitch);
  const uint8_t* pixels = ConvertMovieFrame(p->source);
  if (!pixels) return false;
  PaintMovieFrame(p->buffer, pixels);
  return true;
}

PipelineOptions DefaultPipelineOptions() {
  PipelineOptions options;
  options.code_page = nullptr;
  options.font_page = nullptr;
  options.buffer_width = options.buffer_height = 0;
  options.at_given = false;
  options.at_x = options.at_y = 0;
  options.bits = 32;
  options.audio = true;
  options.audio_rate = 0;
  options.facts = nullptr;
  options.io = &PlatformFileIo();
  return options;
}

PreviewPipeline* OpenPipeline(const PipelineOptions& options, std::string& error) {
  PreviewPipeline* p = new (std::nothrow) PreviewPipeline();
  if (!p) {
    error = options.movie + ": not enough memory to preview it";
    return nullptr;
  }
  p->options = options;
  if (!OpenParts(p, error)) {
    ClosePipeline(p);
    return nullptr;
  }
  return p;
}

void ClosePipeline(PreviewPipeline* p) {
  if (!p) return;
  CloseOverlayBuffer(p->buffer);
  CloseMovieSource(p->source);
  delete p;
}

bool NextFrameUnpainted(PreviewPipeline* p) {
  if (!NextMovieFrame(p->source)) return false;
  // The order of the real chain: the overlay draws, then the frame is copied over it.
  DrawOverlay(p->buffer, MovieSourceFrame(p->source));
  return true;
}

bool NextFrame(PreviewPipeline* p) { return NextFrameUnpainted(p) && PaintFrame(p); }

bool SeekPipeline(PreviewPipeline* p, int64_t frame) {
  if (!SeekMovieSource(p->source, frame)) return false;
  std::string error;
  if (!ReplayOverlay(p->buffer, frame, error)) {
    p->error = error;
    return false;
  }
  DrawOverlay(p->buffer, frame);
  return PaintFrame(p);
}

int64_t PipelineFrameCount(PreviewPipeline* p) { return MovieSourceFrameCount(p->source); }

const uint8_t* PipelineBuffer(const PreviewPipeline* p) { return OverlayBufferPixels(p->buffer); }
PreviewGeometry PipelineGeometryOf(const PreviewPipeline* p) { return OverlayBufferGeometry(p->buffer); }

const FileIo& PipelineFileIo(const PreviewPipeline* p) { return *p->options.io; }
FrameRate PipelineFrameRate(const PreviewPipeline* p) { return MovieSourceRate(p->source); }
int64_t PipelineFrame(const PreviewPipeline* p) { return MovieSourceFrame(p->source); }
double PipelineFrameTime(const PreviewPipeline* p) { return MovieSourceFrameTime(p->source); }

uint32_t PipelineCue(const PreviewPipeline* p) { return OverlayBufferCue(p->buffer); }
std::string PipelineCueText(const PreviewPipeline* p) { return OverlayBufferCueText(p->buffer); }
std::string PipelineCueLines(const PreviewPipeline* p) { return OverlayBufferCueLines(p->buffer); }
uint32_t PipelineCueCount(const PreviewPipeline* p) { return OverlayBufferCueCount(p->buffer); }

bool PipelineCueFrames(const PreviewPipeline* p, uint32_t index, int32_t& start, int32_t& end) {
  return OverlayBufferCueFrames(p->buffer, index, start, end);
}

std::vector<uint32_t> PipelineCueFileLines(const PreviewPipeline* p) { return OverlayBufferCueFileLines(p->buffer); }

bool ReloadPipelineCues(PreviewPipeline* p, std::string& error) {
  // Read first, so that a file that can't be read leaves the preview as it was.
  PreviewCues read;
  if (!LoadCuesWithoutReport(p->options, p->facts->movie, &read, error)) return false;
  SetOverlayCues(p->buffer, std::move(read));
  const int64_t current = MovieSourceFrame(p->source);
  if (current == 0) return ReopenOverlay(p->buffer, error);
  if (!SeekPipeline(p, current)) {
    error = p->error;
    return false;
  }
  return true;
}

std::vector<int64_t> PipelineDamagedFrames(const PreviewPipeline* p) { return MovieSourceDamagedFrames(p->source); }
const std::string& PipelineAudioFault(const PreviewPipeline* p) { return MovieSourceAudioFault(p->source); }

void SetPipelineAudioSink(PreviewPipeline* p, PipelineAudioSink sink, void* context) {
  SetMovieAudioSink(p->source, sink, context);
}

uint32_t PipelineAudioRate(const PreviewPipeline* p) { return MovieSourceAudioRate(p->source); }
uint32_t PipelineAudioChannels(const PreviewPipeline* p) { return MovieSourceAudioChannels(p->source); }

size_t TakeAudio(PreviewPipeline* p, int16_t* samples, size_t max_frames) {
  return TakeMovieAudio(p->source, samples, max_frames);
}

const std::string& PipelineError(const PreviewPipeline* p) { return p->error; }

}  // namespace zamo::zamopreview
