#pragma once

#include <string>

namespace quarry {

// A short description of an errno value in the current language, for messages such as
// "Could not write file: ...". Common file and pipe errors have their own words; others are
// named by their number, never by the C library's English text.
std::string systemErrorText(int errnum);

} // namespace quarry
