// The destination of a copy call as a PNG, for the author to look at.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "overlay/overlay.h"
#include "tools/common/io/file_io.h"

namespace zamo::subcheck {

// Writes the layout's width x height pixels of `destination` (rows of `pitch`
// bytes) to `path` as an 8-bit RGB PNG. 32- and 24-bit pixels give their
// three low bytes (blue, green, red in memory order); 16-bit 5-6-5 pixels are
// widened by repeating each field's top bits, so grey stays grey. Written as
// every output file is (WriteOutputFile), never over one of `inputs`. False
// with a one-line reason naming the path in `error`. Written through `io`.
bool WriteDestinationPng(const FileIo& io, const std::string& path, const overlay::OverlayLayout& layout,
                         const uint8_t* destination, uint32_t pitch, const std::vector<std::string>& inputs,
                         std::string& error);

}  // namespace zamo::subcheck
