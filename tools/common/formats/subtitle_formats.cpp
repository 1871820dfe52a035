// The table of formats and recognition by content.
#include "subtitle_formats.h"

#include "tools/common/text/utf8.h"

namespace zamo {

extern const SubtitleFormat kWebvttFormat, kSsaFormat, kAssFormat, kSubviewerFormat, kSubripFormat, kMpl2Format,
    kTmplayerFormat, kFrameBasedFormat;

namespace {

// Where two formats show on one line, the one listed first is taken: SSA
// before ASS, whose sections it shares.
const SubtitleFormat* const kFormats[] = {
    &kWebvttFormat, &kSsaFormat,  &kAssFormat,      &kSubviewerFormat,
    &kSubripFormat, &kMpl2Format, &kTmplayerFormat, &kFrameBasedFormat,
};
const size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

}  // namespace

size_t SubtitleFormatCount() { return kFormatCount; }

const SubtitleFormat& SubtitleFormatAt(size_t index) { return *kFormats[index]; }

const SubtitleFormat* RecognizeSubtitleFormat(const std::string& utf8_text) {
  const SubtitleFormat* found = nullptr;
  size_t earliest = std::string::npos;
  for (const SubtitleFormat* format : kFormats) {
    const size_t at = format->recognise(utf8_text);
    if (at != std::string::npos && (found == nullptr || at < earliest)) found = format, earliest = at;
  }
  return found;
}

const SubtitleFormat* RecognizeSubtitleFormat(const std::u32string& text) {
  std::string utf8;
  for (char32_t c : text) AppendUtf8(utf8, c);
  return RecognizeSubtitleFormat(utf8);
}

}  // namespace zamo
