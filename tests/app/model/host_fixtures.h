#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/host.h"
#include "core/model/ipv4.h"
#include "core/report/scan_snapshot.h"

namespace quarry::test {

// A host known by its address only; tests fill the fields they need.
inline Host hostAt(std::string ip, Host::Status status = Host::Status::alive) {
    Host host;
    host.ip = std::move(ip);
    host.status = status;
    return host;
}

// Four hosts out of address order: a named one with a MAC and a port, a named one with a
// vendor, an unanswered one whose name looks like the second's, and a bare one.
inline std::vector<Host> listFixture() {
    Host b = hostAt("10.0.0.10");
    b.hostname = "beta.lan";
    b.mac = "aa:bb:cc:00:00:10";
    b.openPorts = {22};
    Host a = hostAt("10.0.0.2");
    a.hostname = "Alpha";
    a.vendor = "Acme";
    Host dead = hostAt("10.0.0.3", Host::Status::dead);
    dead.hostname = "alpha-old";
    return {b, a, dead, hostAt("10.0.0.1")};
}

// A saved scan of `hosts`, with `labels`, made at a fixed time.
inline ScanSnapshot documentOf(const std::vector<Host>& hosts, LabelTable labels = {},
                               std::string range = "10.0.0.0/24") {
    ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::hours(500'000));
    snapshot.rangeInput = std::move(range);
    snapshot.hosts = hosts;
    snapshot.labels = std::move(labels);
    return snapshot;
}

// A saved scan of `count` named hosts from 10.0.0.0 + `first` on, in address order.
inline ScanSnapshot scanOf(std::uint32_t count, std::uint32_t first = 0) {
    ScanSnapshot snapshot;
    for (std::uint32_t i = first; i < first + count; ++i) {
        Host host;
        host.ip = IPv4::string(0x0A000000u + i);
        host.hostname = "host-" + std::to_string(i);
        snapshot.hosts.push_back(std::move(host));
    }
    return snapshot;
}

inline std::vector<std::string> ipsOf(const std::vector<Host>& hosts,
                                      const std::vector<std::size_t>& positions) {
    std::vector<std::string> ips;
    for (const std::size_t position : positions) {
        ips.push_back(hosts[position].ip);
    }
    return ips;
}

inline std::vector<std::string> ipsOf(const std::vector<Host>& hosts) {
    std::vector<std::string> ips;
    for (const Host& host : hosts) {
        ips.push_back(host.ip);
    }
    return ips;
}

} // namespace quarry::test
