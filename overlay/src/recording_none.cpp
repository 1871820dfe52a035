// The product's recording: nothing. The shipped zamow32.dll writes no file
// and keeps no record of the software's calls.
#include "recording.h"

namespace zamo::overlay {

void RecordOpen(const OverlayState&, const char*, bool) {}

void RecordCopy(const OverlayState&, MovieHandle, const void*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

void RecordClose() {}

}  // namespace zamo::overlay
