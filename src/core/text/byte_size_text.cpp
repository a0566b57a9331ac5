#include "core/text/byte_size_text.h"

#include "core/text/localized_text.h"

namespace quarry {

std::string mebibyteText(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + "\u00A0" + L("Mio", "MiB");
}

} // namespace quarry
