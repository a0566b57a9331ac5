// Writes the saved-scan harnesses' starting documents with the application's own writer, into
// OUTDIR/saved_scan and OUTDIR/saved_scan_model: small valid documents of several shapes that
// between them carry every field, status, role and vendor status, so that mutations of them
// stay documents the list shows.
//   saved_scan_seeds OUTDIR
#include "app/headless/synthetic_scan.h"
#include "app/model/hosts/saved_scan.h"
#include "core/model/host.h"
#include "core/model/vendor_status.h"
#include "core/report/snapshot_io.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace quarry;

constexpr std::chrono::sys_seconds kSaved{std::chrono::seconds(1'715'000'000)};

Host addressOnly(std::string ip, Host::Status status = Host::Status::alive) {
    Host host;
    host.ip = std::move(ip);
    host.status = status;
    return host;
}

// A host with every saved field.
Host everyField(int i) {
    Host host = addressOnly("10.0.0." + std::to_string(i + 1));
    host.hostname = "host-" + std::to_string(i) + ".lan";
    char mac[18];
    std::snprintf(mac, sizeof mac, "aa:bb:cc:00:00:%02x", i & 0xff);
    host.mac = mac;
    host.vendorStatus = VendorStatus::matched;
    host.vendor = "Vendor Inc.";
    host.rttMs = 1.25 + i;
    host.ttl = 64;
    host.netbiosName = "HOST" + std::to_string(i);
    host.workgroup = "WORKGROUP";
    host.openPorts = {22, 80, 443};
    host.serviceTitle = "Router";
    host.model = "Model X";
    host.bonjourName = "host " + std::to_string(i);
    host.services = {"SSH", "HTTP"};
    host.role = i == 0 ? std::optional(Host::Role::gateway) : std::nullopt;
    return host;
}

// Each vendor status, role and status once, with fields present in varied sets and text
// outside ASCII.
std::vector<Host> mixed() {
    const VendorStatus statuses[] = {VendorStatus::matched,     VendorStatus::localAddress,
                                     VendorStatus::nonUnicast,  VendorStatus::invalidAddress,
                                     VendorStatus::notFound,    VendorStatus::macUnavailable,
                                     VendorStatus::queryFailed, VendorStatus::databaseUnavailable,
                                     VendorStatus::historical};
    std::vector<Host> hosts;
    int i = 0;
    for (const VendorStatus status : statuses) {
        Host host = addressOnly("192.168.1." + std::to_string(200 - i * 7));
        host.mac = "0" + std::to_string(i) + ":11:22:33:44:55";
        host.vendorStatus = status;
        if (status == VendorStatus::matched)
            host.vendor = "Fabricant été ✓";
        if (i % 2 == 0)
            host.rttMs = 0.125 * i;
        if (i % 3 == 0)
            host.ttl = 255 - i;
        if (i % 3 == 1)
            host.openPorts = {i, 8080, 65535};
        if (i % 4 == 1)
            host.hostname = "imprimante-" + std::to_string(i) + ".local";
        if (i % 4 == 2)
            host.netbiosName = "PC" + std::to_string(i);
        if (i % 4 == 3)
            host.bonjourName = "Salon 📺";
        if (i % 5 == 4)
            host.services = {"AirPlay", "Imprimante"};
        ++i;
        hosts.push_back(std::move(host));
    }
    hosts[0].role = Host::Role::gateway;
    hosts[1].role = Host::Role::thisMac;
    hosts.push_back(addressOnly("192.168.1.2", Host::Status::dead));
    hosts.push_back(addressOnly("192.168.1.3", Host::Status::scanning));
    return hosts;
}

struct Seed {
    const char* name;
    std::vector<Host> hosts;
    LabelTable labels;
    std::string range;
};

std::vector<Seed> seeds() {
    std::vector<Seed> all;
    all.push_back({"one_address", {addressOnly("10.0.0.1")}, {}, ""});
    all.push_back({"one_dead", {addressOnly("127.0.0.1", Host::Status::dead)}, {}, "127.0.0.1"});
    all.push_back({"every_field", {everyField(0)}, {{"aa:bb:cc:00:00:00", "Box"}}, "10.0.0.0/24"});
    std::vector<Host> three{everyField(0), everyField(1), everyField(2)};
    all.push_back({"three",
                   three,
                   {{"aa:bb:cc:00:00:01", "Imprimante « bureau »"}, {"10.0.0.3", "NAS"}},
                   "10.0.0.1-10.0.0.3"});
    all.push_back({"mixed",
                   mixed(),
                   {{"00:11:22:33:44:55", "Passerelle"}, {"192.168.1.2", "Éteint"}},
                   "192.168.1.0/24, 192.168.2.1"});
    all.push_back({"demo", SyntheticScan::hosts(), SyntheticScan::labels(),
                   std::string(SyntheticScan::range)});
    return all;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    for (const char* harness : {"saved_scan", "saved_scan_model"}) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / harness;
        std::filesystem::create_directories(folder);
        for (const Seed& seed : seeds()) {
            const auto bytes =
                SnapshotIO::encode(SavedScan::make(seed.hosts, seed.labels, seed.range, kSaved));
            if (!bytes) {
                std::fprintf(stderr, "%s: %s\n", seed.name, bytes.error().description.c_str());
                return 1;
            }
            std::ofstream(folder / (std::string("written_") + seed.name), std::ios::binary)
                << *bytes;
        }
    }
    return 0;
}
