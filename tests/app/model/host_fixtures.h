#pragma once

#include <string>
#include <vector>

#include "core/model/host.h"

namespace quarry::test {

// A host known by its address only; tests fill the fields they need.
inline Host hostAt(std::string ip, Host::Status status = Host::Status::alive) {
    Host host;
    host.ip = std::move(ip);
    host.status = status;
    return host;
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
