#include "app/views/chrome/missing_hosts.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "core/model/ipv4.h"

namespace quarry {

namespace {
constexpr std::size_t kShownRecords = 12;
}

std::vector<Host> missingHostsToShow(const SnapshotDiff& diff) {
    // A baseline may miss a million hosts: only the twelve shown are sorted out and copied.
    struct Missing {
        std::uint32_t address;
        std::size_t order;
        const Host* record;
    };
    std::vector<Missing> missing;
    for (const auto& [anchor, change] : diff.changesByAnchor()) {
        if (const Host* record = change.record()) {
            missing.push_back({IPv4::uint32(record->ip).value_or(0), missing.size(), record});
        }
    }
    const auto shown =
        missing.begin() + static_cast<std::ptrdiff_t>(std::min(missing.size(), kShownRecords));
    std::partial_sort(missing.begin(), shown, missing.end(), [](const auto& a, const auto& b) {
        return std::tie(a.address, a.order) < std::tie(b.address, b.order);
    });
    std::vector<Host> records;
    for (auto it = missing.begin(); it != shown; ++it) {
        records.push_back(*it->record);
    }
    return records;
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
