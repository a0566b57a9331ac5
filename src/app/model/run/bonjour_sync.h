#pragma once

#include <QObject>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarry {

class MDNSDiscovery;
class ScanController;

// Keeps the hosts' Bonjour fields in step with the browser. A burst of changes leads to one
// synchronisation, run later on the main thread and never inside the notification (the hosts a
// run's events brought, at the end of the controller's turn that folded them in), and it looks
// only at the hosts the changes concern: those that arrived or changed, and those at addresses
// whose services changed. A new host list or new device-information models concern every host,
// which are looked at a slice at a time.
// A host found alive again has the failed resolutions of services at its address tried again.
class BonjourSync : public QObject {
    Q_OBJECT

public:
    BonjourSync(ScanController& scan, MDNSDiscovery& mdns, QObject* parent = nullptr);

    // Runs the pending synchronisation; nothing when nothing changed. A pass over every host
    // goes on in later turns when it takes longer than a frame.
    void syncNow();

private:
    void hostChanged(int index);
    void hostsReplaced();
    void hostsRemoved(const std::vector<std::size_t>& positions);
    void servicesChanged(const std::set<std::string>& addresses);
    void modelsChanged();
    void schedule();
    // The pass over every host, taken on from where it stopped.
    void sweepOn();
    void apply(const std::vector<std::size_t>& positions);
    void retryWhereFoundAlive(const std::vector<std::size_t>& positions);

    ScanController& m_scan;
    MDNSDiscovery& m_mdns;
    // What changed since the last synchronisation.
    bool m_everyHost = false;
    // Where the pass over every host has got to, while one is under way.
    std::optional<std::size_t> m_sweptTo;
    std::vector<std::size_t> m_positions;
    std::set<std::string> m_addresses;
    // The models last looked at: the browser announces its table also when it is unchanged.
    std::map<std::string, std::string> m_models;
    // Per position, whether the host was alive at the last synchronisation that looked at it.
    std::vector<bool> m_alive;
    bool m_scheduled = false;
    bool m_applying = false;
};

} // namespace quarry
