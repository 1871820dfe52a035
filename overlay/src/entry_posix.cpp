// The host build's entry point: a load-time constructor in place of the
// DLL's process-attach notification.
#include "platform.h"

namespace {
__attribute__((constructor)) void RunProcessAttachAtLoad() { zamo::overlay::OverlayProcessAttach(); }
}  // namespace
