// --sheet FILE: a tile for each cue, its first shown frame labelled, the
// pages written as they fill (sheet_pages.h), then the cues never shown.
#include <utility>

#include "outputs.h"
#include "preview_pipeline.h"
#include "sheet_pages.h"
#include "tools/common/png/destination_png.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

class SheetOutput : public PreviewOutput {
 public:
  SheetOutput(const std::string& sheet, const std::vector<std::string>& inputs) : sheet_(sheet), inputs_(inputs) {}

  bool Begin(PreviewPipeline* p, std::string&) override {
    shown_.assign(PipelineCueCount(p), false);
    lines_ = PipelineCueFileLines(p);
    return true;
  }

  bool Frame(PreviewPipeline* p, std::string& error) override {
    const uint32_t cue = PipelineCue(p);
    if (cue < 1 || cue > shown_.size() || shown_[cue - 1]) return true;
    shown_[cue - 1] = true;
    SheetTile tile = TileOf(p, cue);
    tile.shown_frame = PipelineFrame(p);
    tile.rgb = MakeThumbnail(PipelineGeometryOf(p), PipelineBuffer(p));
    tiles_.push_back(std::move(tile));
    return tiles_.size() < kSheetPageTiles || WritePage(p, error);
  }

  // The last pages: the tiles shown and not yet written, then the cues never
  // shown, a tile each when they fit on a page, and one line naming them.
  bool Finish(PreviewPipeline* p, std::string& err, std::string& error) override {
    std::vector<uint32_t> never;
    for (uint32_t cue = 1; cue <= shown_.size(); ++cue)
      if (!shown_[cue - 1]) never.push_back(cue);
    const bool tiled = never.size() <= kSheetPageTiles;
    if (tiled) {
      for (uint32_t cue : never) {
        tiles_.push_back(TileOf(p, cue));
        if (tiles_.size() == kSheetPageTiles && !WritePage(p, error)) return false;
      }
    }
    if (!tiles_.empty() && !WritePage(p, error)) return false;
    if (never.empty()) return true;
    const std::string count = std::to_string(never.size()) + (never.size() == 1 ? " cue" : " cues");
    err += sheet_ + ": " + count + " never shown (" + NumberList(never) + "): " +
           (tiled ? "empty tiles on " + SheetPagePath(sheet_, pages_)
                  : "no tiles, as more than " + std::to_string(kSheetPageTiles) + " would not fit on one page") +
           "\n";
    return true;
  }

 private:
  SheetTile TileOf(const PreviewPipeline* p, uint32_t cue) const {
    SheetTile tile{cue, cue < lines_.size() ? lines_[cue] : 0, 0, 0, 0, {}};
    PipelineCueFrames(p, cue, tile.start_frame, tile.end_frame);
    return tile;
  }

  bool WritePage(const PreviewPipeline* p, std::string& error) {
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = DrawSheet(PipelineGeometryOf(p), tiles_, width, height);
    tiles_.clear();
    return WritePng(PipelineFileIo(p), SheetPagePath(sheet_, ++pages_), rgb, width, height, inputs_, error);
  }

  std::string sheet_;
  std::vector<std::string> inputs_;
  std::vector<bool> shown_;  // cue i - 1 shown
  std::vector<uint32_t> lines_;
  std::vector<SheetTile> tiles_;  // of the page being filled
  uint32_t pages_ = 0;            // written
};

}  // namespace

std::unique_ptr<PreviewOutput> MakeSheetOutput(const std::string& sheet, const std::vector<std::string>& inputs) {
  return std::make_unique<SheetOutput>(sheet, inputs);
}

}  // namespace zamo::zamopreview
