// Plays a short movie of the stand-in video library through the overlay's
// exports, as the software would: open, one copy call per frame into a
// 640 x 480 32-bit frame buffer, close. Prints which cue is active on each
// frame and writes chosen frames as PNG files.
//
//   play_sample <subtitle file> <font file> <output directory> [frame ...]
//
// The movie, its subtitle file and subfont.ttf are set up in a working
// directory of their own inside the output directory, because the overlay
// finds the font in the current directory and the subtitles beside the movie.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "overlay/src/exports.h"
#include "overlay/src/platform.h"
#include "overlay/src/video_library.h"
#include "tests/standin/standin.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

using namespace zamo;

namespace {

const uint32_t kWidth = 640;        // pixels
const uint32_t kRows = 480;         // rows
const uint32_t kBytesPerPixel = 4;  // 32-bit frame buffer
// The stand-in's picture, well above the band: its default size at the place
// where scripts/demo-windows has the stand-in software put it, so that both
// demos' frames are the same picture.
const uint32_t kMovieWidth = 320;  // pixels
const uint32_t kMovieRows = 200;   // rows
const uint32_t kMovieX = 160;      // pixels from the left
const uint32_t kMovieY = 80;       // rows from the top
const uint32_t kLastFrame = 120;   // the sample movie's length in frames
const uint32_t kDefaultFrames[] = {20, 60, 100, 115};
const char kMovieName[] = "intro.bik";  // its subtitle file is intro.bis

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s <subtitle file> <font file> <output directory> [frame ...]\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = fs::absolute(argv[3]);
  const fs::path work = out / "work";
  std::error_code error;
  fs::create_directories(work, error);
  const std::string movie = (work / kMovieName).string();
  std::string subtitles = movie;
  subtitles.back() = 's';
  FILE* movie_file = fopen(movie.c_str(), "wb");
  if (!movie_file || fputs("stand-in movie\n", movie_file) < 0 || fclose(movie_file) != 0 ||
      !CopyFile(argv[1], subtitles) || !CopyFile(argv[2], (work / "subfont.ttf").string())) {
    fprintf(stderr, "%s: could not set up %s\n", argv[0], work.string().c_str());
    return 1;
  }

  std::set<uint32_t> chosen;
  for (int i = 4; i < argc; ++i) chosen.insert(uint32_t(strtoul(argv[i], nullptr, 10)));
  if (chosen.empty()) chosen.insert(std::begin(kDefaultFrames), std::end(kDefaultFrames));

  // The overlay fixes its font path from the current directory when it is
  // loaded; run that again now that we stand in the working directory.
  fs::current_path(work, error);
  OverlayProcessAttach();
  StandinSetMovieSize(kMovieWidth, kMovieRows);

  const VideoWord handle = ZamoOpen(reinterpret_cast<VideoWord>(movie.c_str()), 0);
  if (!handle) {
    fprintf(stderr, "%s: the stand-in could not open %s\n", argv[0], movie.c_str());
    return 1;
  }
  printf("Playing %s with %s (%u cues), %u x %u, 32 bits per pixel\n", kMovieName,
         fs::path(subtitles).filename().c_str(), ExportedOverlay().cues ? ExportedOverlay().cues->count : 0, kWidth,
         kRows);
  std::vector<uint8_t> frame_buffer(size_t(kWidth) * kRows * kBytesPerPixel);
  const uint32_t pitch = kWidth * kBytesPerPixel;
  for (uint32_t frame = 1; frame <= kLastFrame; ++frame) {
    StandinSetFrame(reinterpret_cast<MovieHandle>(handle), frame);
    ZamoCopyToBuffer(handle, reinterpret_cast<VideoWord>(frame_buffer.data()), pitch, kRows, kMovieX, kMovieY,
                     kBytesPerPixel);
    const OverlayView view = ViewOverlay(ExportedOverlay());
    if (view.cue) printf("frame %3u: cue %u \"%s\"\n", frame, view.active_cue, view.cue->text);
    else printf("frame %3u: no cue\n", frame);
    if (chosen.count(frame)) {
      char name[32];
      snprintf(name, sizeof name, "frame-%03u.png", frame);
      const std::string png = (out / name).string();
      const std::vector<uint8_t> rgb = DestinationToRgb(frame_buffer.data(), kWidth, kRows, pitch, kBytesPerPixel);
      std::string error;
      if (!WritePng(zamo::PlatformFileIo(), png, rgb, kWidth, kRows, {}, error)) {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
      }
    }
  }
  ZamoClose(handle);
  printf("Frames written to %s:", out.string().c_str());
  for (uint32_t frame : chosen) printf(" frame-%03u.png", frame);
  printf("\n");
  return 0;
}
