#pragma once

#include <string>

namespace quarry {

// A short description of an errno value in the current language, for messages such as
// "Could not write file: ...". Every error a file, pipe or socket write can meet has words of
// its own (by family); any other is worded as unexpected with its code, never the C library's
// English text.
std::string systemErrorText(int errnum);

} // namespace quarry
