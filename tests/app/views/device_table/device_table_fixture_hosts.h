#pragma once

#include "core/model/host.h"

#include <string>
#include <vector>

namespace quarry::testing {

// A small network with one host of each look the table has: the gateway answering ARP only,
// this computer, a printer with services and ports, a labelled host, a host behind a closed
// ping with an open port, one being checked again, one that did not answer, and a nameless one.
inline std::vector<Host> sampleNetwork() {
    std::vector<Host> hosts;
    auto add = [&](std::string ip) -> Host& {
        Host host;
        host.ip = std::move(ip);
        host.status = Host::Status::alive;
        host.discoveredBy = Host::Discovery::icmp;
        hosts.push_back(host);
        return hosts.back();
    };
    Host& gateway = add("192.168.1.1");
    gateway.hostname = "box.lan";
    gateway.mac = "a0:b1:c2:d3:e4:f5";
    gateway.vendor = "Tallowfen Networks";
    gateway.vendorStatus = VendorStatus::matched;
    gateway.discoveredBy = Host::Discovery::arp;
    gateway.role = Host::Role::gateway;
    gateway.rttMs = 1.2;
    gateway.openPorts = {53, 80, 443};

    Host& self = add("192.168.1.10");
    self.hostname = "workstation.lan";
    self.mac = "3c:22:fb:01:02:03";
    self.vendor = "Orchard Computers";
    self.vendorStatus = VendorStatus::matched;
    self.role = Host::Role::thisMac;
    self.rttMs = 0.04;

    Host& printer = add("192.168.1.20");
    printer.hostname = "printer.lan";
    printer.mac = "00:1b:a9:aa:bb:cc";
    printer.vendor = "Brightline Imaging";
    printer.vendorStatus = VendorStatus::matched;
    printer.model = "LaserJet 400";
    printer.services = {"Imprimante IPP", "Web", "SSH", "Partage de fichiers SMB"};
    printer.openPorts = {22, 80, 631, 9100};
    printer.rttMs = 7.6;

    Host& nas = add("192.168.1.30");
    nas.hostname = "nas";
    nas.mac = "02:11:32:44:55:66";
    nas.vendorStatus = VendorStatus::localAddress;
    nas.rttMs = 64.0;
    nas.serviceTitle = "Storage <b>admin</b> & files";

    Host& tcpOnly = add("192.168.1.40");
    tcpOnly.discoveredBy = Host::Discovery::tcp;
    tcpOnly.netbiosName = "OFFICE-PC";
    tcpOnly.openPorts = {445};
    tcpOnly.vendorStatus = VendorStatus::notFound;
    tcpOnly.mac = "00:15:5d:01:02:03";
    tcpOnly.rttMs = 12.5;

    Host& checking = add("192.168.1.50");
    checking.status = Host::Status::scanning;
    checking.hostname = "phone.lan";
    checking.rttMs = 23.0;

    Host& silent = add("192.168.1.60");
    silent.status = Host::Status::dead;
    silent.hostname = "old-laptop";

    add("192.168.1.70");
    return hosts;
}

} // namespace quarry::testing
