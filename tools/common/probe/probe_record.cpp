// The probe's record read line by line: each line's kind by its first word,
// its movie up to the first ": ", its fields by a cursor that takes one
// expected piece at a time, so that a damaged line stops where it stops
// making sense and says so.
#include "probe_record.h"

#include <string_view>

#include "tools/common/text/ascii_case.h"

namespace zamo {

namespace {

// Characters of a line quoted in a warning.
const size_t kQuotedChars = 60;

// Takes `word` from the front of `s`; false, `s` unchanged, when it isn't there.
bool Take(std::string_view& s, std::string_view word) {
  // A `word` longer than what is left compares unequal, because substr stops at the end of `s`, so
  // a line cut short fails here like any other mismatch.
  if (s.substr(0, word.size()) != word) return false;
  s.remove_prefix(word.size());
  return true;
}

// Takes a decimal number of at most `max`; false, `s` unchanged, when none
// stands there or it is larger.
bool TakeNumber(std::string_view& s, uint64_t max, uint64_t& value) {
  size_t i = 0;
  uint64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const uint64_t digit = uint64_t(s[i] - '0');
    // Tested before the multiplication, so `v` never passes `max` or wraps. With `max` 4294967295
    // and `v` 429496729, a digit 5 passes, as (max - 5) / 10 is 429496729; a digit 6 gives
    // 429496728 and is refused.
    if (v > (max - digit) / 10) return false;
    v = v * 10 + digit;
  }
  if (i == 0) return false;
  s.remove_prefix(i);
  value = v;
  return true;
}

bool Take32(std::string_view& s, uint32_t& value) {
  uint64_t v = 0;
  if (!TakeNumber(s, UINT32_MAX, v)) return false;
  value = uint32_t(v);
  return true;
}

bool Take64(std::string_view& s, uint64_t& value) { return TakeNumber(s, UINT64_MAX, value); }

// Works on a copy, so that a "-" with no valid number after it is not taken from `s`.
bool TakeSigned32(std::string_view& s, int32_t& value) {
  std::string_view t = s;
  const bool negative = Take(t, "-");
  uint64_t v = 0;
  // The negative side reaches one further, to 2147483648, and the sign is applied in 64 bits,
  // where that value can be negated.
  if (!TakeNumber(t, negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX), v)) return false;
  value = negative ? int32_t(-int64_t(v)) : int32_t(v);
  s = t;
  return true;
}

// Stops after eight digits, the most that 32 bits hold. A ninth stays in `s`, where the check for
// an empty rest in Copy refuses the line.
bool TakeHex32(std::string_view& s, uint32_t& value) {
  size_t i = 0;
  uint64_t v = 0;
  for (; i < s.size() && i < 8; ++i) {
    const char c = AsciiLower(s[i]);
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    v = v * 16 + uint64_t(digit);
  }
  if (i == 0) return false;
  s.remove_prefix(i);
  value = uint32_t(v);
  return true;
}

// "a-b, c and 2 more": the listed gaps or steps are not kept (the counts
// say how many), but a list that doesn't read is damage.
bool SkipList(std::string_view& s, std::string_view separator) {
  // No colon means the line gives counts only, which is valid. After a failure further on, `s` is
  // left partly taken, so the caller has to give up the line.
  if (!Take(s, ": ")) return true;
  do {
    uint32_t first = 0, second = 0;
    if (!Take32(s, first)) return false;
    // The second number is optional: "-" joins the ends of a gap and " to " those of a backward
    // step, while a gap of one frame stands alone.
    if (Take(s, separator) && !Take32(s, second)) return false;
  } while (Take(s, ", "));
  if (Take(s, " and ")) {
    uint32_t more = 0;
    if (!Take32(s, more) || !Take(s, " more")) return false;
  }
  return true;
}

std::string Quoted(std::string_view line) {
  std::string quoted;
  // Control characters become "?" so that a damaged line can't disturb the warning's one line.
  // Bytes with the high bit are kept; the explicit test is needed where char is signed and they
  // compare below a space.
  for (char c : line.substr(0, kQuotedChars)) quoted += (c >= ' ' && c != '\x7f') || (c & 0x80) ? c : '?';
  if (line.size() > kQuotedChars) quoted += "...";
  return "\"" + quoted + "\"";
}

// Line feeds one line at a time to the method for its kind. The last element of `record.plays` is
// the current play, which copy, close and missed lines add to until the next open line that reads.
struct Reader {
  ProbeRecord record;
  uint32_t line = 0;

  void Warn(const std::string& text) { record.warnings.push_back("line " + std::to_string(line) + ": " + text); }

  // The play that a copy, close or missed line of `movie` belongs to: the one
  // opened last, when it is that movie's.
  ProbePlay* PlayOf(std::string_view kind, std::string_view movie) {
    if (record.plays.empty()) {
      Warn(std::string(kind) + " line of " + std::string(movie) + " before any open line: left out");
      return nullptr;
    }
    ProbePlay& play = record.plays.back();
    // Compared exactly, letter case and directories included, unlike FindProbePlay.
    if (play.movie != movie) {
      Warn(std::string(kind) + " line of " + std::string(movie) + ", but the movie opened last is " + play.movie +
           ": left out");
      return nullptr;
    }
    return &play;
  }

  bool Open(std::string_view movie, std::string_view s) {
    ProbePlay play;
    play.movie = std::string(movie);
    play.open_line = line;
    const std::string_view kNoMovie = "; the video library opened no movie";
    // This ending is cut off first, since the checks below expect the text to end with the closing
    // parenthesis.
    if (s.size() >= kNoMovie.size() && s.substr(s.size() - kNoMovie.size()) == kNoMovie) {
      play.opened = false;
      s.remove_suffix(kNoMovie.size());
    }
    if (!Take(s, "subtitles ")) return false;
    // The last " (" is taken, so a file name may hold one itself: "a (1).srt (12 cues)" gives "a
    // (1).srt".
    const size_t paren = s.rfind(" (");
    if (paren == std::string_view::npos || s.back() != ')') return false;
    play.subtitles = std::string(s.substr(0, paren));
    // The 3 are the " (" and the ")": "a.srt (12 cues)" has 15 characters and `paren` 5, which
    // leaves the 7 of "12 cues".
    std::string_view inside = s.substr(paren + 2, s.size() - paren - 3);
    if (inside == "no subtitle file") {
      play.subtitle_file = false;
    } else {
      play.subtitle_file = true;
      if (!Take32(inside, play.cues) || !(inside == " cues" || inside == " cue")) return false;
    }
    // Added only once the whole line has read. After a damaged open line the play before it stays
    // the current one.
    record.plays.push_back(play);
    return true;
  }

  bool Copy(ProbePlay* play, std::string_view s) {
    ProbeGeometry g = {};
    g.line = line;
    uint32_t rows = 0;
    // Each piece must follow the one before, and the chain stops at the first that doesn't. `rows`
    // is read only to check the line's form; the height kept is the one after "height".
    const bool read = Take(s, "buffer pitch ") && Take32(s, g.pitch) && Take(s, ", height ") && Take32(s, g.height) &&
                      Take(s, ", ") && Take32(s, g.bits) && Take(s, " bits (") && Take32(s, g.width) && Take(s, "x") &&
                      Take32(s, rows) && Take(s, "); movie at ") && Take32(s, g.x) && Take(s, ",") && Take32(s, g.y) &&
                      Take(s, "; flags 0x") && TakeHex32(s, g.flags) && s.empty();
    if (!read) return false;
    if (play) play->geometries.push_back(g);
    return true;
  }

  bool Close(ProbePlay* play, std::string_view s) {
    // Filled apart from `*play`, so that a line that breaks off halfway changes nothing in the
    // play.
    ProbePlay p;
    if (!Take64(s, p.copies) || !(Take(s, " copies") || Take(s, " copy"))) return false;
    // The frame part may be missing as a whole, but once it begins, its skipped, backwards and
    // repeated counts must all follow.
    if (Take(s, ", first frame ")) {
      p.framed = true;
      if (!Take32(s, p.first_frame) || !Take(s, ", last frame ") || !Take32(s, p.last_frame)) return false;
      if (!Take(s, "; ") || !Take64(s, p.skipped_frames) || !Take(s, " frames skipped in ") || !Take32(s, p.gaps) ||
          !Take(s, " gaps") || !SkipList(s, "-"))
        return false;
      if (!Take(s, "; ") || !Take32(s, p.backwards) || !Take(s, " backwards") || !SkipList(s, " to ")) return false;
      if (!Take(s, "; ") || !Take64(s, p.repeated) || !Take(s, " repeated")) return false;
    }
    if (Take(s, "; ")) {
      p.more_destinations = Take(s, "more than ");
      // The plural is tried first; the singular would match its beginning and leave an "s" that
      // fails the check for an empty rest.
      if (!Take32(s, p.destinations) || !(Take(s, " destinations") || Take(s, " destination"))) return false;
    }
    if (!s.empty()) return false;
    if (play) {
      if (play->closed) Warn("a second close line of " + play->movie + ": this one counts");
      // The assignment below replaces the whole play, so everything that open, copy and missed
      // lines gathered is carried over first. A new field filled by those lines must be added
      // here, or a close line would reset it.
      p.movie = play->movie;
      p.open_line = play->open_line;
      p.subtitles = play->subtitles;
      p.subtitle_file = play->subtitle_file;
      p.cues = play->cues;
      p.opened = play->opened;
      p.geometries = play->geometries;
      p.missed = play->missed;
      p.closed = true;
      *play = p;
    }
    return true;
  }

  bool Missed(ProbePlay* play, std::string_view s) {
    ProbeMissedCue m = {};
    m.line = line;
    // The closing remark may be absent, but nothing else may follow.
    const bool read = Take(s, "cue ") && Take32(s, m.cue) && Take(s, " (line ") && Take32(s, m.cue_line) &&
                      Take(s, ") starts on frame ") && TakeSigned32(s, m.start_frame) &&
                      Take(s, ", which was never copied") && (s.empty() || Take(s, ": it was not shown")) && s.empty();
    if (!read) return false;
    if (play) play->missed.push_back(m);
    return true;
  }

  void Line(std::string_view text) {
    // Counted before empty lines are skipped, so that warnings give the line's true place in the
    // text.
    ++line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty()) return;
    const size_t space = text.find(' ');
    const size_t colon = text.find(": ");
    const std::string_view kind = text.substr(0, space);
    const bool known = kind == "open" || kind == "copy" || kind == "close" || kind == "missed";
    // The last condition refuses an empty movie name, and a colon that comes before the first
    // space, as in "open: x".
    if (!known || space == std::string_view::npos || colon == std::string_view::npos || colon <= space + 1) {
      Warn("not a line of the probe's record: " + Quoted(text));
      return;
    }
    const std::string_view movie = text.substr(space + 1, colon - space - 1);
    const std::string_view rest = text.substr(colon + 2);
    bool read = false;
    if (kind == "open") {
      read = Open(movie, rest);
    } else {
      // Read whichever play it belongs to, so that damage shows either way.
      ProbePlay* play = nullptr;
      if (!record.plays.empty() && record.plays.back().movie == movie) play = &record.plays.back();
      if (kind == "copy") read = Copy(play, rest);
      else if (kind == "close") read = Close(play, rest);
      else read = Missed(play, rest);
      // The line itself is sound but has no play to go to; PlayOf words the warning, telling a
      // missing open line from another movie's.
      if (read && !play) PlayOf(kind, movie);
    }
    if (!read) Warn(std::string(kind) + " line not understood: " + Quoted(text));
  }
};

}  // namespace

ProbeRecord ReadProbeRecord(const std::string& text) {
  Reader reader;
  size_t start = 0;
  // A last line without a line feed is read too, and a line feed at the very end starts no further
  // line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    reader.Line(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  return reader.record;
}

std::string ProbeFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const ProbePlay* FindProbePlay(const ProbeRecord& record, const std::string& movie) {
  const std::string name = ProbeFileName(movie);
  // Searched from the end, so the latest play wins. The pointer returned points into `record` and
  // lasts only as long as its `plays` stay unchanged.
  for (size_t i = record.plays.size(); i-- > 0;)
    if (EqualsNoCase(ProbeFileName(record.plays[i].movie), name)) return &record.plays[i];
  return nullptr;
}

}  // namespace zamo
