#include "app/views/chrome/missing_hosts.h"

#include <algorithm>

#include "core/model/ipv4.h"

namespace quarry {

namespace {
constexpr std::size_t kShownRecords = 12;
}

std::vector<Host> missingHostsToShow(std::vector<Host> missing) {
    std::stable_sort(missing.begin(), missing.end(), [](const auto& left, const auto& right) {
        return IPv4::uint32(left.ip).value_or(0) < IPv4::uint32(right.ip).value_or(0);
    });
    if (missing.size() > kShownRecords) {
        missing.resize(kShownRecords);
    }
    return missing;
}

std::string missingHostDescriptor(const Host& record) {
    if (record.hostname) {
        return *record.hostname;
    }
    if (record.vendor) {
        return *record.vendor;
    }
    return record.mac.value_or(std::string());
}

} // namespace quarry
