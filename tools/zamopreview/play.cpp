// --play: the window that plays the pipeline. This build has none; the
// window's file replaces this one and keeps its function.
#include "zamopreview_internal.h"

namespace zamo::zamopreview {

int PlayPreview(const PipelineOptions& options, std::string& error) {
  error = options.movie + ": --play: this build of zamopreview has no window";
  return 2;
}

}  // namespace zamo::zamopreview
