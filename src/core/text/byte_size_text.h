#pragma once

#include <cstdint>
#include <string>

namespace quarry {

// A size of whole mebibytes as sentences write it, in the current language: "64 Mio", "64 MiB".
// The space is a no-break one (U+00A0), so a wrapped sentence never parts the number from its
// unit. `bytes` is rounded down to whole mebibytes.
std::string mebibyteText(std::uint64_t bytes);

} // namespace quarry
