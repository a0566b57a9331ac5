#include "core/model/subnet_calculator.h"

#include "core/model/ipv4.h"
#include "core/text/unicode_text.h"

namespace quarry {

std::optional<SubnetCalculator::Summary> SubnetCalculator::summarize(std::string_view text) {
    const auto trimmed = text::trimSpacesAndTabs(text);
    const auto slash = trimmed.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    // Address and prefix follow the CIDR block reader's rules: let it judge the text.
    const auto block = ScanRange::cidr(trimmed);
    const auto address = IPv4::uint32(trimmed.substr(0, slash));
    if (!block || !address) {
        return std::nullopt;
    }
    // The reader accepted the prefix: an optional sign and digits worth 0 to 32.
    auto prefixPart = trimmed.substr(slash + 1);
    if (prefixPart.front() == '+' || prefixPart.front() == '-') {
        prefixPart.remove_prefix(1);
    }
    int prefix = 0;
    for (const char c : prefixPart) {
        prefix = prefix * 10 + (c - '0');
        if (prefix > 32) {
            return std::nullopt;
        }
    }
    const std::uint32_t mask = prefix == 0 ? 0U : ~std::uint32_t{0} << (32 - prefix);
    const std::uint32_t network = *address & mask;
    const std::uint32_t broadcast = *address | ~mask;

    Summary summary;
    summary.cidr = std::string(trimmed);
    summary.prefix = prefix;
    summary.network = IPv4::string(network);
    summary.broadcast = IPv4::string(broadcast);
    summary.netmask = IPv4::string(mask);
    summary.wildcard = IPv4::string(~mask);
    if (prefix == 32) {
        summary.firstHost = summary.network;
        summary.lastHost = summary.network;
        summary.hostCount = 1;
    } else if (prefix == 31) {
        summary.firstHost = summary.network;
        summary.lastHost = summary.broadcast;
        summary.hostCount = 2;
    } else {
        summary.firstHost = IPv4::string(network + 1);
        summary.lastHost = IPv4::string(broadcast - 1);
        summary.hostCount = std::int64_t{broadcast} - std::int64_t{network} - 1;
    }
    return summary;
}

} // namespace quarry
