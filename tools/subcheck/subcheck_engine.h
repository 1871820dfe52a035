// subcheck's engine as another tool reaches it: one subtitle file checked
// as a run that gives nothing but the file would check it, without the
// command line or the report.
#pragma once

#include <stddef.h>

#include <string>

namespace zamo::subcheck {

// The findings in the subtitle file at `path` with the font at `font_path`,
// at the default geometry and limits. False with `error` set to a one-line
// reason when the file couldn't be checked.
bool CountSubtitleFindings(const std::string& font_path, const std::string& path, size_t* findings, std::string* error);

}  // namespace zamo::subcheck
