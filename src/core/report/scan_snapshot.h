#pragma once

#include "core/model/host.h"
#include "core/model/mac_address.h"
#include "core/model/vendor_status.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// A saved scan: every host record of one scan, the range text that was scanned, the moment of
// saving and the user's labels of those hosts. It reopens a scan without the network and is
// the baseline of a comparison. SnapshotIO turns it into bytes and back.
struct ScanSnapshot {
    static constexpr int currentVersion = 1;
    static constexpr std::string_view fileExtension = "quarrydoc";
    // Older documents are named "*.hostsweep.json" and read with the same reader.
    static constexpr std::string_view legacyFileExtension = "json";

    // The persisted form of a Host: the same fields without `id` and `discoveredBy`.
    struct HostRecord {
        std::string ip;
        std::optional<std::string> hostname;
        std::optional<std::string> mac;
        std::optional<VendorStatus> vendorStatus;
        std::optional<std::string> vendor;
        std::optional<double> rttMs;
        // 64-bit as the format's integers are; Host keeps int (see host()).
        std::optional<std::int64_t> ttl;
        std::optional<std::string> netbiosName;
        std::optional<std::string> workgroup;
        std::vector<std::int64_t> openPorts;
        std::optional<std::string> serviceTitle;
        std::optional<std::string> model;
        std::optional<std::string> bonjourName;
        std::vector<std::string> services;
        std::optional<Host::Role> role;
        Host::Status status = Host::Status::alive;

        HostRecord() = default;
        // Copies the shared fields unchanged.
        explicit HostRecord(const Host& host);

        // A new Host with a fresh id and no `discoveredBy`; `vendorStatus`, when given,
        // replaces the record's own (reopened scans pass `historical`). A TTL or port beyond
        // int is no real one and is left out.
        Host host(std::optional<VendorStatus> vendorStatus = std::nullopt) const;

        friend bool operator==(const HostRecord&, const HostRecord&) = default;
    };

    long long version = currentVersion;
    // Whole seconds in 64 bits: a saved date may lie in any year a document can write.
    std::chrono::sys_seconds createdAt;
    std::string rangeInput;
    std::vector<HostRecord> hosts;
    // Keyed by canonical MAC or IP text.
    LabelTable labels;
};

} // namespace quarry

template <> struct std::hash<quarry::ScanSnapshot::HostRecord> {
    std::size_t operator()(const quarry::ScanSnapshot::HostRecord& record) const noexcept;
};
