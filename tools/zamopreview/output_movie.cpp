// -o OUT: the movie output, the movie writer driven frame by frame, the
// sound written as the pipeline decodes it.
#include "movie_writer.h"
#include "outputs.h"
#include "preview_pipeline.h"

namespace zamo::zamopreview {

namespace {

// The pipeline's audio sink: each piece written as it is decoded.
bool WriteAudioPiece(void* writer, const int16_t* samples, size_t frames, std::string& error) {
  return WriteMovieAudio(static_cast<MovieWriter*>(writer), samples, frames, error);
}

class MovieOutput : public PreviewOutput {
 public:
  MovieOutput(const std::string& path, const MovieKind& kind, const std::vector<std::string>& inputs)
      : path_(path), kind_(kind), inputs_(inputs) {}
  ~MovieOutput() override { CloseMovieWriter(writer_); }

  bool Begin(PreviewPipeline* p, std::string& error) override {
    writer_ = OpenMovieWriter(PipelineFileIo(p), path_, kind_, PipelineGeometryOf(p), PipelineFrameRate(p),
                              PipelineAudioRate(p), PipelineAudioChannels(p), inputs_, error);
    if (writer_) SetPipelineAudioSink(p, WriteAudioPiece, writer_);
    return writer_ != nullptr;
  }
  bool Pictures(const PreviewPipeline*) const override { return true; }
  bool Frame(PreviewPipeline* p, std::string& error) override {
    return WriteMovieFrame(writer_, PipelineBuffer(p), error);
  }
  bool Finish(PreviewPipeline*, std::string&, std::string& error) override { return FinishMovie(writer_, error); }

 private:
  std::string path_;
  const MovieKind& kind_;
  std::vector<std::string> inputs_;
  MovieWriter* writer_ = nullptr;
};

}  // namespace

std::unique_ptr<PreviewOutput> MakeMovieOutput(const std::string& path, const MovieKind& kind,
                                               const std::vector<std::string>& inputs) {
  return std::make_unique<MovieOutput>(path, kind, inputs);
}

}  // namespace zamo::zamopreview
