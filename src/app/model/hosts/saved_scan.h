#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/model/hosts/host_index.h"
#include "app/model/list/host_sort_order.h"
#include "app/model/list/shown_host_list.h"
#include "core/model/host.h"
#include "core/model/mac_address.h"
#include "core/model/uuid.h"
#include "core/report/scan_snapshot.h"
#include "core/result.h"

namespace quarry {

struct Host;

// Between the controller's host list and saved-scan documents. The engine turns documents into
// bytes and back (SnapshotIO); this adds the file, what a reopened scan shows, and what a saved
// one carries.
namespace SavedScan {

// Larger files are refused before they are read, and never written: a document of a full
// 65,536-address scan is a few tens of MiB, but an opened document may hold more hosts.
inline constexpr std::uintmax_t maxFileBytes = 128u << 20;

// Reads and decodes a document. Every failure (missing, unreadable or special file, too large,
// not JSON, not a saved scan, a bad record) gives one sentence in the current language naming
// the file, with the reader's detail; nothing is returned in part. Neither the extension nor
// the version number plays a part. A stop request ends the decoding early, with a failure.
Result<ScanSnapshot, std::string> read(const std::filesystem::path& file,
                                       std::stop_token stop = {});

// The bytes of a document saved as `file`, or why it is not saved, in the current language:
// the encoder's reason for a value JSON cannot hold, or, naming the file, that the bytes pass
// maxFileBytes, a file `read` would refuse. No more than that many bytes are ever held. A stop
// request ends the encoding early, with a failure.
Result<std::string, std::string>
encode(const ScanSnapshot& snapshot, const std::filesystem::path& file, std::stop_token stop = {});

// A document's hosts as the list shows a reopened scan: in document order, each with a fresh
// id, no discovery method, and vendor information marked as saved (`historical`). Made in
// place: callers that keep the document pass a copy.
std::vector<Host> restoredHosts(std::vector<Host> hosts);

// Restored hosts with their sort keys and their positions by address and by id (the last of
// a repeated one counts), and, given the shown list's rules, the list they show: what a large
// document costs to show, made off the main thread.
struct RestoredHosts {
    std::vector<Host> hosts;
    HostSorter keys;
    HostIndex index;
    std::optional<ShownHostList::Prepared> shown;
    // A pass over a million hosts takes longer than a frame: what the list counts and keeps
    // of them is made here too.
    int aliveCount = 0;
    int deadCount = 0;
    // The hosts that bring Bonjour services of their own.
    std::unordered_set<Uuid> withServices;
};
RestoredHosts restoredHostsWithKeys(std::vector<Host> hosts,
                                    std::optional<ShownHostList::Rules> rules = std::nullopt);

// A document of every listed host (dead ones included) in list order, with the labels of those
// hosts only, under their anchors.
ScanSnapshot make(std::vector<Host> hosts, const LabelTable& labels, const std::string& rangeInput,
                  std::chrono::system_clock::time_point now);

} // namespace SavedScan
} // namespace quarry
