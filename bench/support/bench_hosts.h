// The hosts the benches list: numbered from 10.0.0.0, with names, MACs and vendors in no address
// order, so that every column has something to sort.
#pragma once

#include "core/model/host.h"
#include "core/model/ipv4.h"

#include <cstdint>
#include <string>

namespace bench {

// Spreads host numbers so that names, MACs and vendors fall in no address order.
inline unsigned scrambled(std::uint32_t i) {
    return (i * 2654435761u) >> 8;
}

// Host number `i` as a scan finds it: its name and MAC, the time-to-live, and ports 22 and 80 on
// one host in seven.
inline quarry::Host scannedHost(std::uint32_t i) {
    const unsigned spread = scrambled(i);
    quarry::Host host;
    host.ip = quarry::IPv4::string(0x0A000000u + i);
    host.hostname = "host-" + std::to_string(spread % 100000) + ".lab";
    host.mac = "02:00:" + std::to_string(10 + i % 89) +
               ":00:" + std::to_string(10 + (spread % 89)) + ":01";
    host.ttl = 64;
    if (i % 7 == 0) {
        host.openPorts = {22, 80};
    }
    return host;
}

// The same with one of five vendors and a latency anywhere up to 200 ms.
inline quarry::Host vendoredHost(std::uint32_t i) {
    static const char* const vendors[] = {"Tallowfen Networks", "Orchard Computers",
                                          "Brightline Imaging", "Example Vendor", "Kestrel"};
    quarry::Host host = scannedHost(i);
    host.vendor = vendors[scrambled(i) % 5];
    host.vendorStatus = quarry::VendorStatus::matched;
    host.rttMs = scrambled(i) % 20000 / 100.0;
    return host;
}

} // namespace bench
