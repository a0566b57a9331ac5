#include "core/report/scan_snapshot.h"

#include <functional>
#include <utility>

namespace quarry {

ScanSnapshot::HostRecord::HostRecord(const Host& h)
    : ip(h.ip), hostname(h.hostname), mac(h.mac), vendorStatus(h.vendorStatus), vendor(h.vendor),
      rttMs(h.rttMs), ttl(h.ttl), netbiosName(h.netbiosName), workgroup(h.workgroup),
      openPorts(h.openPorts.begin(), h.openPorts.end()), serviceTitle(h.serviceTitle),
      model(h.model), bonjourName(h.bonjourName), services(h.services), role(h.role),
      status(h.status) {}

Host ScanSnapshot::HostRecord::host(std::optional<VendorStatus> newVendorStatus) const {
    Host h;
    h.ip = ip;
    h.hostname = hostname;
    h.mac = mac;
    h.vendorStatus = newVendorStatus ? newVendorStatus : vendorStatus;
    h.vendor = vendor;
    h.rttMs = rttMs;
    if (ttl && std::in_range<int>(*ttl))
        h.ttl = static_cast<int>(*ttl);
    h.netbiosName = netbiosName;
    h.workgroup = workgroup;
    for (std::int64_t port : openPorts)
        if (std::in_range<int>(port))
            h.openPorts.push_back(static_cast<int>(port));
    h.serviceTitle = serviceTitle;
    h.model = model;
    h.bonjourName = bonjourName;
    h.services = services;
    h.discoveredBy = std::nullopt;
    h.role = role;
    h.status = status;
    return h;
}

} // namespace quarry

namespace {

template <typename T> void mix(std::size_t& seed, const T& value) {
    seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <typename T> void mix(std::size_t& seed, const std::optional<T>& value) {
    mix(seed, value.has_value());
    if (value)
        mix(seed, *value);
}

template <typename T> void mix(std::size_t& seed, const std::vector<T>& values) {
    mix(seed, values.size());
    for (const T& v : values)
        mix(seed, v);
}

} // namespace

std::size_t std::hash<quarry::ScanSnapshot::HostRecord>::operator()(
    const quarry::ScanSnapshot::HostRecord& r) const noexcept {
    std::size_t seed = 0;
    mix(seed, r.ip);
    mix(seed, r.hostname);
    mix(seed, r.mac);
    mix(seed, r.vendorStatus);
    mix(seed, r.vendor);
    mix(seed, r.rttMs);
    mix(seed, r.ttl);
    mix(seed, r.netbiosName);
    mix(seed, r.workgroup);
    mix(seed, r.openPorts);
    mix(seed, r.serviceTitle);
    mix(seed, r.model);
    mix(seed, r.bonjourName);
    mix(seed, r.services);
    mix(seed, r.role);
    mix(seed, r.status);
    return seed;
}
