#include "app/headless/synthetic_scan.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "core/model/localization.h"

#include <algorithm>
#include <string>

namespace quarry::SyntheticScan {
namespace {

using Discovery = Host::Discovery;
using Role = Host::Role;
using Status = Host::Status;

Host alive(std::string ip, std::optional<std::string> hostname, std::string mac,
           VendorStatus vendorStatus, std::optional<std::string> vendor,
           std::optional<double> rttMs, std::optional<int> ttl, Discovery discoveredBy) {
    Host host;
    host.ip = std::move(ip);
    host.hostname = std::move(hostname);
    host.mac = std::move(mac);
    host.vendorStatus = vendorStatus;
    host.vendor = std::move(vendor);
    host.rttMs = rttMs;
    host.ttl = ttl;
    host.discoveredBy = discoveredBy;
    host.status = Status::alive;
    return host;
}

Host dead(std::string ip) {
    Host host;
    host.ip = std::move(ip);
    host.status = Status::dead;
    return host;
}

constexpr auto matched = VendorStatus::matched;
constexpr auto icmp = Discovery::icmp;

} // namespace

std::vector<Host> hosts() {
    std::vector<Host> list;
    list.reserve(14);

    // The default gateway, a residential box.
    Host gateway = alive("192.168.1.1", "freebox-server.local", "68:a3:78:12:9b:01", matched,
                         "Freebox SA", 1.4, 64, icmp);
    gateway.openPorts = {80, 443};
    gateway.serviceTitle = "Freebox OS";
    gateway.services = {"HTTP"};
    gateway.role = Role::gateway;
    list.push_back(std::move(gateway));

    // This computer, a Mac Studio.
    Host studio = alive("192.168.1.12", "studio-regie.local", "f0:18:98:4c:2a:7d", matched,
                        "Apple, Inc.", 0.6, 64, icmp);
    studio.openPorts = {22, 445, 5900};
    studio.model = "MacStudio13,1";
    studio.bonjourName = "Studio";
    studio.services = {"AirPlay", "Partage d'écran", "SMB", "SSH"};
    studio.role = Role::thisMac;
    list.push_back(std::move(studio));

    // A phone with a private (locally administered) MAC address.
    Host phone = alive("192.168.1.23", "iphone-de-lea.local", "2a:91:f0:5e:66:c3",
                       VendorStatus::localAddress, std::nullopt, 38.2, 64, icmp);
    phone.model = "iPhone16,1";
    phone.bonjourName = "iPhone";
    phone.services = {"Apple Companion"};
    list.push_back(std::move(phone));

    Host appleTV = alive("192.168.1.30", "salon.local", "d0:03:4b:71:0e:2f", matched, "Apple, Inc.",
                         4.1, 64, icmp);
    appleTV.openPorts = {7000};
    appleTV.model = "AppleTV14,1";
    appleTV.bonjourName = "Salon";
    appleTV.services = {"AirPlay", "AirPlay audio"};
    list.push_back(std::move(appleTV));

    // A printer seen only in the neighbour table.
    Host printer = alive("192.168.1.40", std::nullopt, "9c:8e:99:3a:11:52", matched,
                         "Hewlett Packard", std::nullopt, std::nullopt, Discovery::arp);
    printer.openPorts = {80, 631, 9100};
    printer.serviceTitle = "HP LaserJet Pro M404";
    printer.bonjourName = "HP LaserJet";
    printer.services = {"HTTP", "IPP", "Impression"};
    list.push_back(std::move(printer));

    Host nas = alive("192.168.1.50", "nas-bureau.local", "00:11:32:9f:4e:d8", matched,
                     "Synology Incorporated", 0.9, 64, icmp);
    nas.openPorts = {22, 445, 5000, 5001};
    nas.serviceTitle = "DiskStation";
    nas.services = {"AFP", "SMB", "HTTP"};
    list.push_back(std::move(nas));

    Host raspberry = alive("192.168.1.61", std::nullopt, "dc:a6:32:7b:90:14", matched,
                           "Raspberry Pi Trading Ltd", 2.3, 64, icmp);
    raspberry.openPorts = {22};
    raspberry.bonjourName = "regie";
    raspberry.services = {"SSH", "OSC"};
    list.push_back(std::move(raspberry));

    Host homePod = alive("192.168.1.77", "homepod-cuisine.local", "7c:d1:c3:a8:50:9e", matched,
                         "Apple, Inc.", 12.7, 64, icmp);
    homePod.model = "AudioAccessory5,1";
    homePod.bonjourName = "Cuisine";
    homePod.services = {"AirPlay", "HomeKit"};
    list.push_back(std::move(homePod));

    // A Windows PC that ignores ping, found by the TCP fallback.
    Host windows = alive("192.168.1.102", std::nullopt, "d4:be:d9:aa:bb:cc", matched, "Dell Inc.",
                         1.1, 128, Discovery::tcp);
    windows.netbiosName = "PC-REGIE";
    windows.workgroup = "WORKGROUP";
    windows.openPorts = {135, 139, 445, 3389};
    list.push_back(std::move(windows));

    // A smart plug.
    Host plug = alive("192.168.1.120", "shelly-plug-s.local", "b8:27:eb:44:55:66", matched,
                      "Raspberry Pi Foundation", 3.0, 64, icmp);
    plug.services = {"HomeKit"};
    list.push_back(std::move(plug));

    Host accessPoint = alive("192.168.1.130", std::nullopt, "fc:ec:da:10:20:30", matched,
                             "Ubiquiti Inc", 0.8, 64, icmp);
    accessPoint.openPorts = {22, 80, 443};
    accessPoint.bonjourName = "U6-Lite";
    accessPoint.services = {"SSH"};
    list.push_back(std::move(accessPoint));

    list.push_back(alive("192.168.1.140", "nintendo-switch.local", "98:b6:e9:aa:bb:cc", matched,
                         "Nintendo Co.,Ltd", 9.5, 64, icmp));

    list.push_back(dead("192.168.1.200"));
    list.push_back(dead("192.168.1.201"));
    return list;
}

namespace {

// As a saved scan holds a host: without identity or discovery method.
Host savedRecord(Host host) {
    host.id = Uuid();
    host.discoveredBy.reset();
    return host;
}

} // namespace

LabelTable labels() {
    return {
        {"f0:18:98:4c:2a:7d", L("Mac Studio régie #scène", "Booth Mac Studio #stage")},
        {"dc:a6:32:7b:90:14", L("Raspberry OSC #scène", "OSC Raspberry #stage")},
        {"9c:8e:99:3a:11:52", L("Imprimante bureau", "Office printer")},
    };
}

ScanSnapshot snapshot(std::chrono::sys_seconds createdAt) {
    ScanSnapshot document;
    document.version = 1;
    document.createdAt = createdAt;
    document.rangeInput = std::string(range);
    for (const Host& host : hosts()) {
        document.hosts.push_back(savedRecord(host));
    }
    document.labels = labels();
    return document;
}

ScanSnapshot baseline() {
    ScanSnapshot document;
    document.version = 1;
    document.createdAt = baselineDate;
    document.rangeInput = std::string(range);
    for (const Host& host : hosts()) {
        if (host.status == Status::alive && host.ip != "192.168.1.61") {
            document.hosts.push_back(savedRecord(host));
        }
    }

    // A tablet that has left since.
    Host tablet = savedRecord({});
    tablet.ip = "192.168.1.88";
    tablet.hostname = "ipad-de-lea.local";
    tablet.mac = "6e:21:ab:4d:00:17";
    tablet.vendorStatus = VendorStatus::localAddress;
    tablet.rttMs = 20.0;
    tablet.ttl = 64;
    tablet.status = Status::alive;
    document.hosts.push_back(std::move(tablet));

    // The NAS had fewer services open then.
    for (auto& record : document.hosts) {
        if (record.ip == "192.168.1.50") {
            record.openPorts = {22, 445};
            record.services.clear();
            record.model.reset();
            record.bonjourName.reset();
            record.role.reset();
            record.status = Status::alive;
        }
    }
    document.labels = labels();
    return document;
}

void load(AppModel& model, bool withComparison) {
    ScanController& scan = model.scan();
    scan.applySnapshot(snapshot(scanDate));
    if (withComparison) {
        scan.comparison().setBaseline(baseline());
    }
    const auto& list = scan.hosts().all();
    const auto studio = std::find_if(list.begin(), list.end(),
                                     [](const Host& host) { return host.ip == "192.168.1.12"; });
    if (studio != list.end()) {
        scan.hosts().setSelection({studio->id});
    }
}

} // namespace quarry::SyntheticScan
