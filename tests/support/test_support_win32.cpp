// The tests' helpers that differ by platform, on Windows, which has no
// FIFOs in its file system and no endless device under a path.
#include "test_support.h"

bool MakeFifo(const std::string&) { return false; }

bool OpenAndCloseFifoWriter(const std::string&) { return false; }

std::string EndlessDevice() { return ""; }
