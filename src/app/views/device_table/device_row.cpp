#include "app/views/device_table/device_row.h"

#include "core/model/localization.h"
#include "core/model/mac_address.h"

#include <cmath>

namespace quarry {

ThemeColor DeviceRow::latencyTint(std::optional<double> rttMs) {
    if (!rttMs) {
        return Theme::textFaint;
    }
    if (std::isnan(*rttMs) || *rttMs >= 50) {
        return Theme::accent;
    }
    return *rttMs < 5 ? Theme::alive : Theme::textDim;
}

std::string DeviceRow::vendorFallback(const Host& host) {
    if (host.mac) {
        const auto mac = MACAddress::parse(*host.mac);
        if (mac && mac->kind() == MACAddress::Kind::local) {
            return L("Adresse privée", "Private address");
        }
    }
    if (host.vendorStatus == VendorStatus::notFound) {
        return L("Fabricant inconnu", "Unknown vendor");
    }
    if (host.vendorStatus == VendorStatus::localAddress) {
        return L("Adresse privée", "Private address");
    }
    return "—";
}

std::optional<DeviceRow::Range> DeviceRow::highlight(const QString& text, const QString& query) {
    if (query.isEmpty()) {
        return std::nullopt;
    }
    const auto start = text.indexOf(query, 0, Qt::CaseInsensitive);
    if (start < 0) {
        return std::nullopt;
    }
    return Range{static_cast<int>(start), static_cast<int>(query.size())};
}

} // namespace quarry
