// (being written)
#include "draw.h"
void DrawLines(OverlayState&) {}
