#include "app/model/text/format.h"

#include "core/model/localization.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace quarry::Format {

namespace {

// Fixed notation with `decimals` digits, rounded as printf would, without any locale.
std::string fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (error != std::errc{}) {
        return {};
    }
    return std::string(buffer.data(), end);
}

bool within(int value, int low, int high) {
    return value >= low && value <= high;
}

} // namespace

std::string latency(std::optional<double> milliseconds) {
    if (!milliseconds || !std::isfinite(*milliseconds)) {
        return "—";
    }
    if (*milliseconds < 10) {
        std::string number = fixed(*milliseconds, 1);
        const std::string separator = L(",", ".");
        if (auto point = number.find('.'); point != std::string::npos) {
            number.replace(point, 1, separator);
        }
        return number + " ms";
    }
    return fixed(*milliseconds, 0) + " ms";
}

std::string duration(double seconds) {
    if (!std::isfinite(seconds)) {
        return {};
    }
    seconds = std::max(seconds, 0.0);
    if (seconds < 60) {
        std::string number = fixed(seconds, 1);
        if (auto point = number.find('.'); point != std::string::npos) {
            number.replace(point, 1, L(",", "."));
        }
        return number + " s";
    }
    const auto whole = static_cast<long long>(seconds);
    const long long secondsPart = whole % 60;
    return std::to_string(whole / 60) + ":" + (secondsPart < 10 ? "0" : "") +
           std::to_string(secondsPart);
}

std::optional<std::string> ttlHint(std::optional<int> ttl) {
    if (!ttl) {
        return std::nullopt;
    }
    const std::string value = std::to_string(*ttl);
    if (within(*ttl, 60, 64)) {
        return "Unix / Apple / Linux (TTL " + value + ")";
    }
    if (within(*ttl, 120, 128)) {
        return "Windows (TTL " + value + ")";
    }
    if (within(*ttl, 250, 255)) {
        return L("Équipement réseau (TTL ", "Network gear (TTL ") + value + ")";
    }
    return "TTL " + value;
}

} // namespace quarry::Format
