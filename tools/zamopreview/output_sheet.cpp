// --sheet FILE: a tile for each cue, its first shown frame labelled with the
// frames it is drawn on, the pages written as they fill (sheet_pages.h),
// then the cues never shown.
#include <utility>

#include "outputs.h"
#include "preview_pipeline.h"
#include "sheet_pages.h"
#include "tools/common/png/destination_png.h"
#include "tools/subcheck/subcheck_engine.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

namespace {

uint32_t LineCount(const std::string& joined) {
  if (joined.empty()) return 0;
  uint32_t lines = 1;
  for (char c : joined) lines += c == '\n';
  return lines;
}

class SheetOutput : public PreviewOutput {
 public:
  SheetOutput(const std::string& sheet, const std::vector<std::string>& inputs) : sheet_(sheet), inputs_(inputs) {}

  bool Begin(PreviewPipeline* p, std::string&) override {
    shown_.assign(PipelineCueCount(p), false);
    lines_ = PipelineCueFileLines(p);
    fps_ = FramesPerSecond(PipelineFrameRate(p));
    page_tiles_ = SheetPageTiles(PipelineGeometryOf(p));
    return true;
  }

  // A cue's first shown frame alone: the others are counted, not looked at.
  bool Pictures(const PreviewPipeline* p) const override {
    const uint32_t cue = PipelineCue(p);
    return cue >= 1 && cue <= shown_.size() && !shown_[cue - 1];
  }

  // A cue's tile is made on its first shown frame; its last shown frame is
  // known only when another cue, or none, shows: a full page waits for it.
  bool Frame(PreviewPipeline* p, std::string& error) override {
    const uint32_t cue = PipelineCue(p);
    if (showing_ && cue == tiles_.back().cue) {
      tiles_.back().last_shown = PipelineFrame(p);
      return true;
    }
    showing_ = false;
    if (tiles_.size() == page_tiles_ && !WritePage(p, error)) return false;
    if (cue < 1 || cue > shown_.size() || shown_[cue - 1]) return true;
    shown_[cue - 1] = true;
    const PreviewGeometry g = PipelineGeometryOf(p);
    SheetTile tile = TileOf(p, cue);
    tile.first_shown = tile.last_shown = PipelineFrame(p);
    tile.hidden_by_movie = subcheck::MovieHidesLines(
        subcheck::BufferGeometry(g.width, g.height, g.bits, g.buffer_given, g.at_given),
        {std::string(), g.movie_width, g.movie_height, g.movie_x, g.movie_y, 0, 0}, LineCount(PipelineCueLines(p)));
    tile.thumbnail = MakeThumbnail(g, PipelineBuffer(p));
    tile.strip = MakeSheetStrip(g, PipelineBuffer(p));
    tiles_.push_back(std::move(tile));
    showing_ = true;
    return true;
  }

  // The last pages: the tiles shown and not yet written, then the cues never
  // shown, a tile each when they fit on a page, and one line naming them.
  bool Finish(PreviewPipeline* p, std::string& err, std::string& error) override {
    std::vector<uint32_t> never;
    for (uint32_t cue = 1; cue <= shown_.size(); ++cue)
      if (!shown_[cue - 1]) never.push_back(cue);
    const bool tiled = never.size() <= page_tiles_;
    if (tiled) {
      for (uint32_t cue : never) {
        if (tiles_.size() == page_tiles_ && !WritePage(p, error)) return false;
        tiles_.push_back(TileOf(p, cue));
      }
    }
    if (!tiles_.empty() && !WritePage(p, error)) return false;
    if (never.empty()) return true;
    const std::string count = std::to_string(never.size()) + (never.size() == 1 ? " cue" : " cues");
    err += sheet_ + ": " + count + " never shown (" + NumberList(never) + "): " +
           (tiled ? "empty tiles on " + SheetPagePath(sheet_, pages_)
                  : "no tiles, as more than " + std::to_string(page_tiles_) + " would not fit on one page") +
           "\n";
    return true;
  }

 private:
  SheetTile TileOf(const PreviewPipeline* p, uint32_t cue) const {
    SheetTile tile{cue, cue < lines_.size() ? lines_[cue] : 0, 0, 0, 0, 0, false, {}, {}};
    PipelineCueFrames(p, cue, tile.start_frame, tile.end_frame);
    return tile;
  }

  bool WritePage(const PreviewPipeline* p, std::string& error) {
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = DrawSheet(PipelineGeometryOf(p), tiles_, fps_, width, height);
    tiles_.clear();
    showing_ = false;
    return WritePng(PipelineFileIo(p), SheetPagePath(sheet_, ++pages_), rgb, width, height, inputs_, error);
  }

  std::string sheet_;
  std::vector<std::string> inputs_;
  std::vector<bool> shown_;  // cue i - 1 shown
  std::vector<uint32_t> lines_;
  double fps_ = 0;                // the movie's, for the times beside the frames
  std::vector<SheetTile> tiles_;  // of the page being filled
  bool showing_ = false;          // the last tile's cue is still shown: its last frame is still to come
  uint32_t page_tiles_ = 0;       // on a page at most
  uint32_t pages_ = 0;            // written
};

}  // namespace

std::unique_ptr<PreviewOutput> MakeSheetOutput(const std::string& sheet, const std::vector<std::string>& inputs) {
  return std::make_unique<SheetOutput>(sheet, inputs);
}

}  // namespace zamo::zamopreview
