// --stills DIR: a PNG of the buffer for each frame of --frames.
#include <stdio.h>

#include "outputs.h"
#include "preview_pipeline.h"
#include "tools/common/io/output_file.h"
#include "tools/common/png/destination_png.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

class StillsOutput : public PreviewOutput {
 public:
  StillsOutput(const std::string& dir, const std::vector<FrameRange>& frames, const std::vector<std::string>& inputs)
      : dir_(dir), frames_(frames), inputs_(inputs) {}

  bool Begin(PreviewPipeline*, std::string&) override { return true; }
  bool Pictures(const PreviewPipeline* p) const override { return InFrameList(frames_, PipelineFrame(p)); }
  bool Frame(PreviewPipeline* p, std::string& error) override {
    if (!Pictures(p)) return true;
    const int64_t frame = PipelineFrame(p);
    // The directory is made as subconv --out-dir makes its own: when the
    // first still goes into it, so that a run that fails first leaves none.
    if (!MakeOutputDirectory(dir_, error)) {
      error = "--stills " + error;
      return false;
    }
    const PreviewGeometry g = PipelineGeometryOf(p);
    return WritePng(PipelineFileIo(p), StillPath(dir_, frame),
                    DestinationToRgb(PipelineBuffer(p), g.width, g.height, g.pitch, g.bits / 8), g.width, g.height,
                    inputs_, error);
  }
  bool Finish(PreviewPipeline*, std::string&, std::string&) override { return true; }

 private:
  std::string dir_;
  std::vector<FrameRange> frames_;
  std::vector<std::string> inputs_;
};

}  // namespace

std::string StillPath(const std::string& dir, int64_t frame) {
  char name[32];
  snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
  return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

std::unique_ptr<PreviewOutput> MakeStillsOutput(const std::string& dir, const std::vector<FrameRange>& frames,
                                                const std::vector<std::string>& inputs) {
  return std::make_unique<StillsOutput>(dir, frames, inputs);
}

}  // namespace zamo::zamopreview
