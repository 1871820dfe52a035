// Texts for the messages and the reports: cue bytes decoded, names as the
// tools hold them (UTF-8 on every platform, the Windows entry point and
// platform file convert at the edge) made safe, and the frames a cue shows on.
#include <string.h>

#include "check_steps.h"
#include "subcheck_internal.h"
#include "tools/common/formats/frame_rate.h"
#include "tools/common/text/code_pages.h"
#include "tools/common/text/string_format.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/utf8.h"

namespace zamo::subcheck {

std::string NameAsUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t character;
    size_t length = DecodeUtf8At(text, i, &character);
    if (length == 0) {
      AppendUtf8(out, kReplacementCharacter);
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

std::string DecodeText(const std::string& bytes, const CodePage* page, bool escape_controls) {
  // ISO 8859-1, the page of no page, holds every byte as the character of its code.
  if (!page) page = FindCodePage(kDefaultCheckPage);
  if (!escape_controls) return PageToUtf8(bytes, *page);
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    const uint32_t c = page->to_unicode[b];
    if (c == kNoCharacter || IsControlCharacter(c)) {
      out += StringFormat("\\x%02X", b);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string ShownFrames(const CueReport& cue, double fps) {
  if (cue.after_movie_end) return "never shown, after the movie's last frame";
  if (!cue.shown) return "never shown";
  const std::string start = FrameWithTime(cue.start_frame, fps);
  if (cue.to_movie_end) return "frames " + start.substr(strlen("frame ")) + " on, to the movie's end";
  if (cue.last_frame == uint32_t(cue.start_frame)) return start;
  const std::string time = FramesTimeText(cue.start_frame, cue.last_frame, fps);
  return StringFormat("frames %d to %u", cue.start_frame, cue.last_frame) + (time.empty() ? "" : " (" + time + ")");
}

std::string FrameWithTime(int64_t frame, double fps) {
  const std::string time = frame >= 1 ? FramesTimeText(frame, frame, fps) : std::string();
  return StringFormat("frame %lld", static_cast<long long>(frame)) + (time.empty() ? "" : " (" + time + ")");
}

}  // namespace zamo::subcheck
