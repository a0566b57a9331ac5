#pragma once

#include "core/model/host.h"
#include "core/model/mac_address.h"

#include <chrono>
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

    long long version = currentVersion;
    // Whole seconds in 64 bits: a saved date may lie in any year a document can write.
    std::chrono::sys_seconds createdAt;
    std::string rangeInput;
    // Records without identity (a nil id) or discovery method: SavedScan gives each a fresh id
    // when it shows them. A TTL or port read beyond int is no real one and is left out.
    std::vector<Host> hosts;
    // Keyed by canonical MAC or IP text.
    LabelTable labels;
};

} // namespace quarry
