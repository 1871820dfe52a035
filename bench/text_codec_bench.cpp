// The tools' decode and encode stages on 8-bit Polish dialogue of 1 MiB and
// 64 MiB: code-page detection, decoding, and encoding into a page that lacks
// some of the letters (transliterated). Time per byte at the two sizes shows
// whether each stays linear; detection reads a bounded sample of a large file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/common/text/code_pages.h"
#include "tools/common/text/text_decode.h"
#include "tools/common/text/transliteration.h"

using namespace zamo;

namespace {

const size_t kSmallBytes = size_t(1) << 20;
const size_t kLargeBytes = size_t(64) << 20;

// One cue of dialogue in windows-1250, "…" and curly quotes among it.
const char kCue[] =
    "12\r\n00:01:02,000 --> 00:01:04,500\r\n"
    "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\x85 \x84Nie wiem\x94, powiedzia\xB3.\r\n\r\n";

const std::string& Dialogue(size_t bytes) {
  static std::string small, large;
  std::string& text = bytes == kSmallBytes ? small : large;
  while (text.size() < bytes) text += kCue;
  return text;
}

void SetBytesProcessed(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["ns_per_byte"] = benchmark::Counter(double(bytes) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DetectCodePage(benchmark::State& state) {
  const std::string& text = Dialogue(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DetectCodePage(text));
  SetBytesProcessed(state, text.size());
}

void BM_DecodeSubtitleText(benchmark::State& state) {
  const std::string& text = Dialogue(size_t(state.range(0)));
  for (auto _ : state) {
    DecodedText decoded;
    benchmark::DoNotOptimize(DecodeSubtitleText(text, nullptr, decoded));
  }
  SetBytesProcessed(state, text.size());
}

// Line by line, as the tools encode a cue's text.
void BM_EncodeForCodePage(benchmark::State& state) {
  const std::string& text = Dialogue(size_t(state.range(0)));
  DecodedText decoded;
  DecodeSubtitleText(text, FindCodePage("windows-1250"), decoded);
  const CodePage& latin1 = *FindCodePage("iso-8859-1");
  for (auto _ : state) {
    std::string out;
    std::vector<Replacement> replacements;
    for (size_t begin = 0; begin < decoded.text.size();) {
      size_t end = decoded.text.find(U'\n', begin);
      end = end == std::u32string::npos ? decoded.text.size() : end + 1;
      replacements.clear();
      EncodeForCodePage(decoded.text.substr(begin, end - begin), latin1, out, replacements);
      begin = end;
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetBytesProcessed(state, text.size());
}

}  // namespace

BENCHMARK(BM_DetectCodePage)->Arg(kSmallBytes)->Arg(kLargeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSubtitleText)->Arg(kSmallBytes)->Arg(kLargeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeForCodePage)->Arg(kSmallBytes)->Arg(kLargeBytes)->Unit(benchmark::kMillisecond);
