// Bonjour "on" for the benchmarks of the main thread, with no network: a browser that
// announces a few web services at once and resolves each to one of the first addresses of the
// scanned range, so the model's Bonjour synchronisation runs as it does in the window.
#pragma once

#include "app/bonjour/bonjour_backend.h"
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/updater/kettle_updater.h"
#include "core/model/ipv4.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class AnnouncingBackend : public quarry::BonjourBackend {
public:
    AnnouncingBackend(std::uint32_t firstAddress, int services)
        : m_first(firstAddress), m_services(services) {}

    void start(const std::vector<std::string>&, Callbacks callbacks) override {
        std::vector<quarry::BrowseResult> results;
        for (int i = 0; i < m_services; ++i) {
            results.push_back({"Device " + std::to_string(i), "local.", 2, std::nullopt, {}});
        }
        // Callbacks come from the network's thread in the real browser.
        std::thread([callbacks, results] { callbacks.results("_http._tcp", results); }).join();
    }
    void stop() override {}
    ResolveId resolve(const quarry::BrowseResult& instance, const std::string&,
                      std::function<void(std::optional<quarry::ResolvedEndpoint>)> done) override {
        const int n = std::stoi(instance.instance.substr(instance.instance.rfind(' ') + 1));
        const auto ip = quarry::IPv4::string(m_first + static_cast<std::uint32_t>(n));
        std::thread([done, ip] { done(quarry::ResolvedEndpoint{ip, 80}); }).join();
        return ++m_next;
    }
    void cancelResolve(ResolveId) override {}

private:
    std::uint32_t m_first;
    int m_services;
    ResolveId m_next = 0;
};

// Parts of a model whose background services are on: Bonjour over the backend above, no update
// check, and the live ping inert.
inline quarry::AppModel::Parts servicesOnParts(std::uint32_t firstAddress, int services = 16) {
    auto parts = quarry::AppModel::headlessParts();
    parts.mdns = std::make_unique<quarry::MDNSDiscovery>(
        [firstAddress, services]() -> std::unique_ptr<quarry::BonjourBackend> {
            return std::make_unique<AnnouncingBackend>(firstAddress, services);
        },
        [] {
            return std::vector<quarry::MDNSDiscovery::InterfaceAddress>{{"eth0", "10.0.0.1", 16}};
        });
    parts.environment[std::string(quarry::KettleUpdater::noCheckVariable)] = "1";
    return parts;
}

inline bool hasFlag(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == flag) {
            return true;
        }
    }
    return false;
}

// The word after `flag` ("--picture shot.png"), or nothing when the flag is absent.
inline std::string stringFlag(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == flag) {
            return argv[i + 1];
        }
    }
    return {};
}

// The number after `flag` ("--port-pass 2000"), or `otherwise` when the flag is absent.
inline int intFlag(int argc, char** argv, std::string_view flag, int otherwise) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == flag) {
            return std::atoi(argv[i + 1]);
        }
    }
    return otherwise;
}

} // namespace bench
