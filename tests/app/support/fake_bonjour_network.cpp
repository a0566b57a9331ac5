#include "fake_bonjour_network.h"

#include "app/bonjour/txt_record.h"

#include <thread>

namespace quarry::testing {
namespace {

class Backend : public BonjourBackend {
public:
    explicit Backend(FakeBonjourNetwork& net) : m_net(net) {}
    void start(const std::vector<std::string>&, Callbacks callbacks) override {
        std::lock_guard lock(m_net.mutex);
        m_net.callbacks = std::move(callbacks);
    }
    void stop() override {
        std::lock_guard lock(m_net.mutex);
        ++m_net.stops;
        m_net.callbacks = {};
        m_net.resolves.clear();
    }
    ResolveId resolve(const BrowseResult& instance, const std::string& type,
                      std::function<void(std::optional<ResolvedEndpoint>)> done) override {
        std::lock_guard lock(m_net.mutex);
        const auto id = m_net.nextId++;
        m_net.resolves[id] = {instance, type, std::move(done)};
        return id;
    }
    void cancelResolve(ResolveId id) override {
        std::lock_guard lock(m_net.mutex);
        m_net.cancelled.insert(id);
    }

private:
    FakeBonjourNetwork& m_net;
};

} // namespace

MDNSDiscovery::BackendFactory FakeBonjourNetwork::factory() {
    return [this] {
        std::lock_guard lock(mutex);
        ++backendsMade;
        return std::make_unique<Backend>(*this);
    };
}

MDNSDiscovery::InterfaceList FakeBonjourNetwork::interfaceList() {
    return [this] { return interfaces; };
}

void FakeBonjourNetwork::publish(const std::string& type) {
    std::vector<BrowseResult> results;
    for (const auto& [key, r] : announced[type]) {
        results.push_back(r);
    }
    auto cb = callbacks.results;
    std::thread([cb, type, results] { cb(type, results); }).join();
}

void FakeBonjourNetwork::announce(const std::string& type, const std::string& instance, int ifindex,
                                  std::vector<std::string> txt) {
    BrowseResult r{instance, "local.", ifindex, std::nullopt, {}};
    if (!txt.empty()) {
        r.txt = TxtRecord::fromStrings(txt);
    }
    announced[type][instance + "|" + std::to_string(ifindex)] = r;
    publish(type);
}

void FakeBonjourNetwork::withdraw(const std::string& type, const std::string& instance,
                                  int ifindex) {
    announced[type].erase(instance + "|" + std::to_string(ifindex));
    publish(type);
}

void FakeBonjourNetwork::pointAt(const std::string& type, const std::string& instance,
                                 std::vector<ResolvedEndpoint> endpoints, int ifindex) {
    announced[type].at(instance + "|" + std::to_string(ifindex)).endpoints = std::move(endpoints);
    publish(type);
}

std::optional<BonjourBackend::ResolveId> FakeBonjourNetwork::pending(const std::string& instance,
                                                                     int ifindex) {
    std::lock_guard lock(mutex);
    for (const auto& [id, r] : resolves) {
        if (r.instance.instance == instance && r.instance.interfaceIndex == ifindex &&
            cancelled.count(id) == 0) {
            return id;
        }
    }
    return std::nullopt;
}

void FakeBonjourNetwork::complete(BonjourBackend::ResolveId id,
                                  std::optional<ResolvedEndpoint> endpoint) {
    std::function<void(std::optional<ResolvedEndpoint>)> done;
    {
        std::lock_guard lock(mutex);
        done = resolves.at(id).done;
        resolves.erase(id);
    }
    std::thread([done, endpoint] { done(endpoint); }).join();
}

void FakeBonjourNetwork::path(const std::string& status) {
    auto cb = callbacks.pathChanged;
    std::thread([cb, status] { cb(status); }).join();
}

} // namespace quarry::testing
