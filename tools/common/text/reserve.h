// Asking for memory where a failure is a message, never an abort.
#pragma once

#include <stddef.h>

#include <new>
#include <stdexcept>

namespace zamo {

// Makes room for `count` elements in `text` (a std::string or
// std::u32string); false when the memory is not there.
template <typename Text>
bool TryReserve(Text& text, size_t count) {
  try {
    text.reserve(count);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace zamo
