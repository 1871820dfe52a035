// --play: the pipeline as the window's source, and the tool's --play on the
// run's facts (PlayPreview).
#include "play.h"
#include "tools/common/cli/exit_status.h"
#include "tools/common/font/font_code_page.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/io/output_file.h"
#include "tools/common/io/read_file.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/utf8.h"
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

// Wraps an open preview pipeline in the set of callbacks a play window runs on, and runs that
// window from opening the movie to the exit status. PlayPreview opens the pipeline, decodes a
// first frame, settles the cues' code page, and hands the source from PlaySourceOf to RunPlayLoop.
// The callbacks share the one pipeline by raw pointer, so it must stay open until the loop
// returns. Cue text passes through CueTextToUtf8 on its way out.
std::string PlayTitle(int64_t frame_number, double seconds, uint32_t cue_number, const std::string& cue_text) {
  std::string title =
      "zamopreview \xE2\x80\x94 frame " + std::to_string(frame_number) + " (" + ClockTime(seconds) + ") \xE2\x80\x94 ";
  if (cue_number == 0) return title + "no cue";
  title += "cue " + std::to_string(cue_number) + ":";
  if (!cue_text.empty()) title += " ";
  // A line break in a cue becomes a space, keeping the title on one line. The cast matters where
  // char is signed: UTF-8 bytes from 0x80 up would compare as negative and be blanked.
  for (char c : cue_text) title += (unsigned char)c < 0x20 || c == 0x7F ? ' ' : c;
  return title;
}

std::string CueTextToUtf8(const std::string& text, const CodePage* page) {
  // A given page wins even over valid UTF-8: bytes C3 A9 stay one character without a page, but
  // become two under ISO 8859-1.
  if (!page && IsValidUtf8(text)) return text;
  return PageToUtf8(text, page ? *page : *FindCodePage("iso-8859-1"));
}

PlaySource PlaySourceOf(PreviewPipeline* pipeline, const std::string& subtitles, const CodePage* page) {
  const FrameRate rate = PipelineFrameRate(pipeline);
  PlaySource s;
  s.rate_numerator = int32_t(rate.numerator);
  s.rate_denominator = int32_t(rate.denominator);
  s.first_frame = 1;
  s.audio = {int32_t(PipelineAudioRate(pipeline)), int32_t(PipelineAudioChannels(pipeline))};
  s.next = [pipeline] { return NextFrame(pipeline); };
  s.seek = [pipeline](int64_t frame) { return SeekPipeline(pipeline, frame); };
  s.picture = [pipeline] {
    const PreviewGeometry now = PipelineGeometryOf(pipeline);
    return PlayPicture{PipelineBuffer(pipeline), now.width, now.height, now.pitch, now.bits};
  };
  s.frame_number = [pipeline] { return PipelineFrame(pipeline); };
  s.frame_time = [pipeline] { return PipelineFrameTime(pipeline); };
  s.last_frame = [pipeline] { return PipelineFrameCount(pipeline); };
  s.cue_number = [pipeline] { return PipelineCue(pipeline); };
  s.cue_text = [pipeline, page] { return CueTextToUtf8(PipelineCueText(pipeline), page); };
  s.subtitle_path = subtitles;
  s.files = &PipelineFileIo(pipeline);
  s.reload = [pipeline](std::string& error) { return ReloadPipelineCues(pipeline, error); };
  // Without sound take_audio stays empty, which TakeSound tests before calling it.
  if (s.audio.sample_rate > 0 && s.audio.channels > 0) {
    const size_t channels = size_t(s.audio.channels);
    s.take_audio = [pipeline, channels](std::vector<int16_t>& samples) {
      const size_t kPieceFrames = 4096;  // sample frames moved at a time
      for (;;) {
        // Appends after what the caller already holds, then trims to what arrived. With 5000
        // frames held, the rounds move 4096 and 904, and the short one ends the loop.
        const size_t had = samples.size();
        samples.resize(had + kPieceFrames * channels);
        const size_t moved = TakeAudio(pipeline, samples.data() + had, kPieceFrames);
        samples.resize(had + moved * channels);
        if (moved < kPieceFrames) return;
      }
    };
  }
  return s;
}

int PlayPreview(const PipelineOptions& options, std::string& error) {
  PipelineOptions playing = options;
  playing.audio = true;
  PreviewPipeline* pipeline = OpenPipeline(playing, error);
  if (!pipeline) return kExitFailed;
  // As without a sound device: the window plays, silent, and says so once.
  const bool silent = !PipelineAudioFault(pipeline).empty();
  if (silent)
    WriteStandardError(options.movie + ": warning: " + PipelineAudioFault(pipeline) + "; playing without sound\n");
  // Decoded before the window opens, so a movie without a frame fails here with a reason.
  if (!NextFrame(pipeline)) {
    error = PipelineError(pipeline).empty() ? options.movie + ": no frame to show" : PipelineError(pipeline);
    ClosePipeline(pipeline);
    return kExitFailed;
  }
  // The cues are written in the font's page: --codepage, else the page the font records.
  const CodePage* page = options.code_page;
  std::string font, unread;
  // An unreadable font is no failure here: page stays null and CueTextToUtf8 falls back to its own
  // test.
  if (!page && ReadWholeFile(*options.io, options.font.empty() ? "subfont.ttf" : options.font, font, unread))
    page = RecordedCodePageOfFont(font);
  PlaySource source =
      PlaySourceOf(pipeline, options.subtitles.empty() ? OwnSubtitlePath(options.movie) : options.subtitles, page);
  // What the window says while it plays is said at once, not when it closes.
  const bool played = RunPlayLoop(
      source, PlayOptions(), [](const std::string& lines) { WriteStandardError(lines); }, error);
  // Closed before the result is tested, so both outcomes release the pipeline.
  ClosePipeline(pipeline);
  if (!played) return kExitFailed;
  return silent ? kExitFindings : kExitClean;
}

}  // namespace zamo::zamopreview
