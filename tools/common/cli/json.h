// The JSON strings of the tools' reports.
#pragma once

#include <string>

namespace zamo {

// `bytes` as a JSON string: valid UTF-8 kept, every other byte taken as the
// character of its code (as ISO 8859-1 reads it); quotes and backslashes
// escaped, and the C0 and C1 controls and DEL as \u00XX.
std::string JsonString(const std::string& bytes);

}  // namespace zamo
