// Stage 4, write: one `{start}{end}text` line per cue.
#include <stdio.h>

#include <algorithm>

#include "subconv_internal.h"

namespace zamo::subconv {
namespace {

// One read of the overlay takes at most this many characters of a line, its
// line end included; a longer line goes on as a line of its own, which is a
// cue if it begins with "{". So no line, frames and line end included, is
// longer.
const size_t kOverlayPieceChars = 4095;
const size_t kFramesBytes = 48;

// At most the bytes of all lines: for each cue the frames of the latest end,
// twice, the line end and the space that joins its text to another, and the
// texts.
size_t OutputBound(const CueList& list) {
  int64_t latest = 0;
  for (const WorkCue& cue : list.cues) latest = std::max(latest, cue.end);
  const size_t per_cue = 2 * (std::to_string(latest).size() + 2) + 2;
  size_t bytes = list.cues.size() * per_cue;
  for (const std::string& block : list.texts.blocks) bytes += block.size();
  return bytes;
}

}  // namespace

void Write(const CueList& list, Report& report, std::string& output) {
  const std::deque<WorkCue>& cues = list.cues;
  std::string text;
  output.reserve(output.size() + OutputBound(list));
  for (size_t i = 0; i < cues.size();) {
    const WorkCue& cue = cues[i];
    text.assign(TextOf(list, cue));
    for (++i; i < cues.size() && cues[i].joined; ++i) {
      const std::string_view more = TextOf(list, cues[i]);
      if (more.empty()) continue;
      if (!text.empty()) text += ' ';
      text += more;
    }
    char frames[kFramesBytes];
    const int frames_length = snprintf(frames, sizeof frames, "{%lld}{%lld}", static_cast<long long>(cue.start),
                                       static_cast<long long>(cue.end));
    const size_t room = kOverlayPieceChars - 1 - static_cast<size_t>(frames_length);
    if (text.size() > room) {
      text.resize(room);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      Change(report, kTextCut, cue.line,
             "text cut after %u characters, where the line reaches the %u characters the overlay reads at once",
             static_cast<unsigned>(text.size()), static_cast<unsigned>(kOverlayPieceChars));
    }
    output.append(frames, static_cast<size_t>(frames_length));
    output += text;
    output += '\n';
  }
}

}  // namespace zamo::subconv
