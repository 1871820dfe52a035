// The destination of a copy call as a PNG, for the author to look at.
#pragma once

#include <stdint.h>

#include <string>

#include "overlay.h"

// Writes the layout's width x height pixels of `destination` (rows of `pitch`
// bytes) to `path` as an 8-bit RGB PNG. 32- and 24-bit pixels give their
// three low bytes (blue, green, red in memory order); 16-bit 5-6-5 pixels are
// widened by repeating each field's top bits, so grey stays grey. False when
// the file can't be written.
bool WriteDestinationPng(const std::string& path, const OverlayLayout& layout, const uint8_t* destination,
                         uint32_t pitch);
