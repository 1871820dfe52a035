// Reading frame rates as exact fractions, and times as frames.
#include "frame_rate.h"

#include <math.h>
#include <stdio.h>

namespace zamo {

namespace {

const int64_t kMaxFrameRate = 1000;  // frames per second
const int kMaxRateDecimals = 6;
// These digit limits keep the numerator within 13 digits, so parsing can't overflow 64 bits.
const size_t kMaxWholeDigits = 7;
const size_t kMaxDenominatorDigits = 6;
const int64_t kMillisecondsPerSecond = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// floor(a / b) for b > 0.
int64_t FloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// floor(value x multiplier / divisor + 1/2) for multiplier, divisor > 0, or
// INT64_MAX when the products would not fit in 64 bits.
int64_t MultiplyDivideRounded(int64_t value, int64_t multiplier, int64_t divisor) {
  const int64_t limit = INT64_MAX / 4;
  // With both bounds kept, the doubled product is at most half of INT64_MAX and the divisor less
  // than that, so the sum below fits. Dividing the limit tests the product without computing it.
  if (divisor > limit / 2 || (value > 0 ? value : -value) > limit / multiplier) return INT64_MAX;
  // Doubling both sides adds the half without fractions. For 1020 ms at 25 fps: (2 x 1020 x 25 +
  // 1000) / 2000 = 26, which FrameForTime makes frame 27.
  return FloorDivide(2 * value * multiplier + divisor, 2 * divisor);
}

}  // namespace

// Digits on both sides of the point gather in one numerator while each decimal multiplies the
// denominator by 10, so "29,97" becomes 2997/100, not reduced. `rate` is written only on success.
bool ParseFrameRate(const std::string& text, FrameRate& rate) {
  const char* p = text.c_str();
  int64_t whole = 0, denominator = 1;
  size_t digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < kMaxWholeDigits; ++p, ++digits) whole = whole * 10 + (*p - '0');
  if (!digits) return false;
  // A decimal comma is how much of Europe writes "29,97".
  if (*p == '.' || *p == ',') {
    ++p;
    int decimals = 0;
    for (; *p >= '0' && *p <= '9' && decimals < kMaxRateDecimals; ++p, ++decimals) {
      whole = whole * 10 + (*p - '0');
      denominator *= 10;
    }
    if (!decimals) return false;
  } else if (*p == '/') {
    ++p;
    // The default of 1 must go before digits are gathered, or "/1001" would be read as 11001.
    denominator = 0;
    digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < kMaxDenominatorDigits; ++p, ++digits)
      denominator = denominator * 10 + (*p - '0');
    if (!digits) return false;
  }
  // A character still unread here, such as an eighth whole digit, makes the text no rate.
  // Multiplying instead of dividing keeps the upper limit exact: "1000.5" is 10005 against 10000
  // and is refused.
  if (*p || whole == 0 || denominator == 0 || whole > kMaxFrameRate * denominator) return false;
  rate = {whole, denominator};
  return true;
}

bool ParseFrameRateLine(std::string_view text, FrameRate& rate) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // The copy supplies the terminating zero that ParseFrameRate stops at; a view has none.
  return ParseFrameRate(std::string(text), rate);
}

double FramesPerSecond(FrameRate rate) {
  return rate.denominator ? double(rate.numerator) / double(rate.denominator) : 0;
}

int64_t FrameForTime(int64_t milliseconds, FrameRate rate) {
  const int64_t frames = MultiplyDivideRounded(milliseconds, rate.numerator, kMillisecondsPerSecond * rate.denominator);
  // INT64_MAX is passed on as it is, since adding 1 would overflow.
  return frames == INT64_MAX ? frames : frames + 1;
}

// Both rates must have a denominator above 0. Frame 26 at 25 fps starts at 1 s; at 30000/1001 that
// is 29.97 frames on, rounded to 30, so frame 31.
int64_t RetimeFrame(int64_t frame, FrameRate from, FrameRate to) {
  // Frame f starts at (f - 1) x from.den / from.num seconds; the nearest start
  // at `to` is floor(that x to.num / to.den + 1/2) + 1.
  const int64_t frames =
      MultiplyDivideRounded(frame - 1, from.denominator * to.numerator, from.numerator * to.denominator);
  return frames == INT64_MAX ? frames : frames + 1;
}

std::string ClockTime(double seconds) {
  const bool negative = seconds < 0;
  // Rounding once, before the split into fields, lets the carry run through: 59.9996 s gives
  // 0:01:00.000, not 60 in the seconds field.
  const long long total = llround(fabs(seconds) * kMillisecondsPerSecond);  // milliseconds
  const long long ms_per_minute = 60 * kMillisecondsPerSecond, ms_per_hour = 60 * ms_per_minute;
  char text[48];
  snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.%03lld", negative ? "-" : "", total / ms_per_hour,
           total % ms_per_hour / ms_per_minute, total % ms_per_minute / kMillisecondsPerSecond,
           total % kMillisecondsPerSecond);
  return text;
}

std::string FramesTimeText(int64_t first, int64_t last, double fps) {
  // Written as a negation so that NaN is refused too.
  if (!(fps > 0)) return std::string();
  const std::string start = ClockTime(double(first - 1) / fps);
  if (first == last) return start;
  // Frame `last` ends where the next one starts, so nothing is subtracted here.
  return start + " to " + ClockTime(double(last) / fps);
}

}  // namespace zamo
