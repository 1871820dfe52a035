// The stand-in software: a 32-bit Windows program that plays a movie through
// the 41 functions it imports from binkw32.dll by their decorated names, as
// the software the overlay is made for does. Patched, the same imports lead
// to zamow32.dll.
//
//   standin_software [options] <movie path> [--then [options] <movie path>]...
//                                               (options in scenario.h)
//
// Every call it makes goes through StackCheckedCall, which checks that the
// callee removed exactly its argument words from the stack, and every result
// is checked against what the stand-in video library returns for those words.
// First it shows that the measurement tells the two conventions apart. With
// --forwarding it also calls each of the 38 forwarding functions, with
// argument words of its own, before the open, after it and after the close.
// It prints each failure and ends with status 1 when there was one.
//
// No text of this program may hold the library's four-letter word: the
// patcher replaces it wherever it stands in the file, and the tests check
// that only the import table changes.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "overlay/overlay.h"
#include "scenario.h"
#include "tests/standin/standin.h"

namespace {

const char kThen[] = "--then";

// Calls `function` as a standard-call function with `words` argument words
// taken from `args`, and stores in `stack_moved` how many bytes the stack
// pointer moved across the call: 0 when the callee removed exactly its
// arguments, -4 x words when it removed none, as a C-convention function
// would. The stack pointer is put back either way, so the program goes on
// and reports. The arguments are pushed by hand, last word first, so the
// compiler's own stack adjustments don't enter the measurement.
VideoWord StackCheckedCall(const void* function, const VideoWord* args, uint32_t words, int32_t* stack_moved) {
  VideoWord result;
  int32_t moved;
  uint32_t count = words;
  __asm__ volatile(
      "movl %%esp, %%edi\n\t"  // the stack pointer before the arguments
      "jecxz 2f\n"
      "1:\n\t"
      "pushl -4(%%esi,%%ecx,4)\n\t"
      "loop 1b\n"
      "2:\n\t"
      "call *%%ebx\n\t"
      "movl %%esp, %%edx\n\t"
      "subl %%edi, %%edx\n\t"
      "movl %%edi, %%esp\n\t"
      : "=a"(result), "=d"(moved), "+c"(count)
      : "b"(function), "S"(args)
      : "edi", "memory", "cc");
  *stack_moved = moved;
  return result;
}

struct CheckTally {
  uint32_t calls;
  uint32_t failures;
};
CheckTally g_checked;

// A call of the imported function `name`; with `check_result` its result must
// be the stand-in's value for these words.
VideoWord CheckedCall(const char* name, const void* function, uint32_t words, const VideoWord* args,
                      bool check_result) {
  int32_t moved = 0;
  const VideoWord result = StackCheckedCall(function, args, words, &moved);
  const VideoWord expected = StandinExpectedResult(name, words, args);
  ++g_checked.calls;
  const bool result_ok = !check_result || result == expected;
  if (moved != 0 || !result_ok) {
    ++g_checked.failures;
    printf("FAILED %s: ", name);
    if (!result_ok)
      printf("result %08x, expected %08x; ", static_cast<unsigned>(result), static_cast<unsigned>(expected));
    printf("stack moved by %d bytes\n", static_cast<int>(moved));
  }
  return result;
}

VideoWord Open(VideoWord path, VideoWord flags) {
  const VideoWord args[] = {path, flags};
  // The handle is the library's own; only its being there or not is known.
  return CheckedCall("Open", reinterpret_cast<const void*>(&BinkOpen), 2, args, false);
}

VideoWord Copy(VideoWord handle, VideoWord destination, VideoWord pitch, VideoWord height, VideoWord x, VideoWord y,
               VideoWord flags) {
  const VideoWord args[] = {handle, destination, pitch, height, x, y, flags};
  return CheckedCall("CopyToBuffer", reinterpret_cast<const void*>(&BinkCopyToBuffer), 7, args, true);
}

VideoWord Close(VideoWord handle) {
  return CheckedCall("Close", reinterpret_cast<const void*>(&BinkClose), 1, &handle, true);
}

// Argument words that tell the functions and the positions apart, so that a
// forwarder that reaches the wrong function, or drops, swaps or adds a word,
// gets another result.
VideoWord ForwardingWord(uint32_t function_index, uint32_t word_index) {
  return 0x5A000000u + (function_index << 12) + (word_index + 1) * 0x111u;
}

// The measurement itself, on two functions of this program whose stack
// behaviour is known: one that removes its two words and one that leaves
// them to the caller. Returns false when it can't tell them apart.
VideoWord __stdcall RemovesItsWords(VideoWord a, VideoWord b) { return a ^ b; }
VideoWord __cdecl LeavesItsWords(VideoWord a, VideoWord b) { return a ^ b; }

bool StackCheckTellsConventionsApart() {
  const VideoWord args[] = {0x12345678u, 0x0F0F0F0Fu};
  int32_t removed = 1, left = 1;
  const VideoWord r1 = StackCheckedCall(reinterpret_cast<const void*>(&RemovesItsWords), args, 2, &removed);
  const VideoWord r2 = StackCheckedCall(reinterpret_cast<const void*>(&LeavesItsWords), args, 2, &left);
  const VideoWord want = args[0] ^ args[1];
  const bool ok = removed == 0 && left == -8 && r1 == want && r2 == want;
  printf("stack check: %s (moved %d and %d bytes)\n", ok ? "works" : "FAILED", static_cast<int>(removed),
         static_cast<int>(left));
  return ok;
}

// Calls the forwarding function number `index` of the list with its words.
bool CheckForwarded(uint32_t index, const char* name, const void* function, uint32_t words) {
  VideoWord args[kStandinMaxArgs] = {};
  for (uint32_t i = 0; i < words; ++i) args[i] = ForwardingWord(index, i);
  const uint32_t failed_before = g_checked.failures;
  CheckedCall(name, function, words, args, true);
  return g_checked.failures == failed_before;
}

// Forwarding must work whatever the movie's state: the words are not handles.
void CheckForwarding(const char* when) {
  uint32_t index = 0, passed = 0;
#define CHECK_FORWARDING(name, words) \
  passed += CheckForwarded(index++, #name, reinterpret_cast<const void*>(&Bink##name), words);
  VIDEO_LIBRARY_FORWARDED(CHECK_FORWARDING)
#undef CHECK_FORWARDING
  printf("forwarding %s: %u of %u passed\n", when, passed, index);
}

// The clock of --time: the performance counter, as a software times its frames.
double PerformanceCounterSeconds() {
  LARGE_INTEGER ticks, ticks_per_second;
  QueryPerformanceCounter(&ticks);
  QueryPerformanceFrequency(&ticks_per_second);
  return static_cast<double>(ticks.QuadPart) / static_cast<double>(ticks_per_second.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  // "--then" plays another movie after the first, with options of its own:
  // a software that plays its movies one after another in one run.
  std::vector<Scenario> scenarios(1);
  int first = 0;
  for (int i = 1; i <= argc; ++i) {
    if (i < argc && strcmp(argv[i], kThen) != 0) continue;
    // The segment's own argv, with the program's name in front.
    std::vector<char*> segment = {argv[0]};
    segment.insert(segment.end(), argv + first + 1, argv + i);
    if (!ParseScenario(int(segment.size()), segment.data(), &scenarios.back())) return 2;
    scenarios.back().clock_seconds = PerformanceCounterSeconds;
    if (i < argc) scenarios.emplace_back();
    first = i;
  }
  if (!StackCheckTellsConventionsApart()) ++g_checked.failures;
  int status = 0;
  for (const Scenario& scenario : scenarios) {
    const MovieCalls calls = {Open, Copy, Close, scenario.forwarding ? CheckForwarding : nullptr};
    status = std::max(status, RunScenario(scenario, calls));
  }
  printf("calls checked: %u, failed: %u\n", g_checked.calls, g_checked.failures);
  if (g_checked.failures) status = 1;
  return status;
}
