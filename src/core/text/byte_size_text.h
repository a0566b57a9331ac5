#pragma once

#include <cstdint>
#include <string>

namespace quarry {

// A size in whole mebibytes as sentences write it, in the current language: "64 Mio", "64 MiB".
// The space is a no-break one (U+00A0), so a wrapped sentence never parts the number from its
// unit. `bytes` is rounded up to whole mebibytes: a size just past a bound never reads as the
// bound itself.
std::string mebibyteText(std::uint64_t bytes);

} // namespace quarry
