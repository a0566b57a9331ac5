#include "app/model/text/mac_text_order.h"

namespace quarry::MacTextOrder {
namespace {

// Token classes in collation order.
constexpr unsigned char kSeparator = 1;
constexpr unsigned char kNumber = 2;
constexpr unsigned char kLetter = 3;

int digitValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// 'a'..'f' in either case as 0..5, else -1.
int letterValue(char c) {
    if (c >= 'a' && c <= 'f') {
        return c - 'a';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A';
    }
    return -1;
}

} // namespace

std::optional<Key> key(std::string_view text) {
    if (text.size() != 17) {
        return std::nullopt;
    }
    Key out{};
    std::size_t length = 0;
    const auto put = [&out, &length](int byte) {
        out[length++] = static_cast<unsigned char>(byte);
    };
    for (std::size_t group = 0; group < 6; ++group) {
        const std::size_t at = group * 3;
        if (group > 0) {
            if (text[at - 1] != ':') {
                return std::nullopt;
            }
            put(kSeparator);
        }
        const char high = text[at];
        const char low = text[at + 1];
        const int highDigit = digitValue(high);
        const int lowDigit = digitValue(low);
        if ((highDigit < 0 && letterValue(high) < 0) || (lowDigit < 0 && letterValue(low) < 0)) {
            return std::nullopt;
        }
        if (highDigit >= 0 && lowDigit >= 0) {
            // One digit run: its value, leading zero and all ("07" is 7).
            put(kNumber);
            put(highDigit * 10 + lowDigit);
            continue;
        }
        for (const char c : {high, low}) {
            const int digit = digitValue(c);
            put(digit >= 0 ? kNumber : kLetter);
            put(digit >= 0 ? digit : letterValue(c));
        }
    }
    return out;
}

} // namespace quarry::MacTextOrder
