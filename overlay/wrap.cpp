// (being written)
#include "wrap.h"
uint8_t WrapText(const char*, uint8_t, char* const[kLineCount]) { return 0; }
uint8_t WrapCueText(OverlayState&) { return 0; }
