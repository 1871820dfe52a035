// Reading a fuzz input as a sequence of small decisions. Past the end every
// read gives 0, so any input, even an empty one, is a valid run.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

struct FuzzInput {
  const uint8_t* data;
  size_t size;

  bool Empty() const { return size == 0; }

  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }

  // Little-endian; each read is its own statement, as the order in which
  // the operands of one expression are evaluated is unspecified.
  uint16_t Half() {
    const uint8_t low = Byte();
    const uint8_t high = Byte();
    return static_cast<uint16_t>(low | high << 8);
  }

  uint32_t Word() {
    const uint16_t low = Half();
    const uint16_t high = Half();
    return low | static_cast<uint32_t>(high) << 16;
  }

  // The next `bytes` bytes, or as many as are left.
  std::string Bytes(size_t bytes) {
    if (bytes > size) bytes = size;
    std::string out(reinterpret_cast<const char*>(data), bytes);
    data += bytes;
    size -= bytes;
    return out;
  }

  std::string Rest() { return Bytes(size); }
};

// A failed property: says which and stops the process, so that libFuzzer
// keeps the input and the replay test fails.
#define FUZZ_CHECK(condition) \
  do { \
    if (!(condition)) { \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      abort(); \
    } \
  } while (0)
