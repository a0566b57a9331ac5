#include "core/text/byte_size_text.h"

#include "core/text/localized_text.h"

namespace quarry {

std::string mebibyteText(std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    const std::uint64_t whole = bytes / mebibyte + (bytes % mebibyte != 0 ? 1 : 0);
    return std::to_string(whole) + "\u00A0" + L("Mio", "MiB");
}

} // namespace quarry
