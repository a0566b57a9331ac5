#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model/host.h"
#include "core/model/raw_value.h"
#include "core/model/uuid.h"

namespace quarry {

// The stage a scan is in. Its raw values are its French labels; it is never stored.
enum class ScanPhase {
    discovery,
    enrichment,
    ports,
    banners,
};

template <> std::optional<ScanPhase> fromRawValue<ScanPhase>(std::string_view raw);
std::string_view rawValue(ScanPhase phase);
// The French label under French, the English one under English.
std::string label(ScanPhase phase);

// A condition that makes a scan's results incomplete. Equal when case and payload are equal.
class ScanWarning {
public:
    enum class Kind {
        arpFailed,
        arpEmpty,
        bannerFetchFailures,
        localNetworkDenied,
        icmpUnavailable,
    };

    // `message` is the ARP reader's own text, already in the current language.
    static ScanWarning arpFailed(std::string message);
    static ScanWarning arpEmpty();
    static ScanWarning bannerFetchFailures(int count);
    static ScanWarning localNetworkDenied();
    static ScanWarning icmpUnavailable();

    Kind kind() const { return m_kind; }
    // The arpFailed message; empty for the other cases.
    const std::string& message() const { return m_message; }
    // The bannerFetchFailures count; 0 for the other cases.
    int count() const { return m_count; }

    // A short label and a sentence, in the current language.
    std::string label() const;
    std::string detail() const;

    friend bool operator==(const ScanWarning&, const ScanWarning&) = default;

private:
    ScanWarning(Kind kind, std::string message, int count)
        : m_kind(kind), m_message(std::move(message)), m_count(count) {}

    Kind m_kind;
    std::string m_message;
    int m_count;
};

// The events of a scan, in the order the pipeline produces them; DoneEvent is always last.
struct PhaseEvent {
    ScanPhase phase;
};
// So many addresses of the total have been handled.
struct ProgressEvent {
    int scanned = 0;
    int total = 0;
};
// A full or partial record of one address; fold it in with Host::merged.
struct HostEvent {
    Host host;
};
// Addresses that did not answer, in the scan's order and once per occurrence. Each stands for
// the record `record(address)`, folded in like a HostEvent's: a sweep of a large range leaves
// tens of thousands, which travel as addresses rather than records.
struct UnansweredEvent {
    std::vector<std::uint32_t> addresses;

    // The address's text, the status dead, a fresh identity and nothing else.
    static Host record(std::uint32_t address);
};
struct WarningEvent {
    ScanWarning warning;
};
// Summary of the ICMP sweep.
struct SweepEvent {
    int sent = 0;
    int replies = 0;
    int rejected = 0;
    int arpNeighbours = 0;
};
// What a port pass found on one of its hosts, which it names by id and address. An empty list
// too: nothing is open.
struct OpenPortsEvent {
    Uuid id;
    std::string ip;
    std::vector<int> openPorts;
};
// What a banner pass read from one of its hosts; nothing when no text could be read.
struct BannerEvent {
    Uuid id;
    std::string ip;
    std::optional<std::string> text;
};
struct DoneEvent {};

using ScanEvent = std::variant<PhaseEvent, ProgressEvent, HostEvent, UnansweredEvent, WarningEvent,
                               SweepEvent, OpenPortsEvent, BannerEvent, DoneEvent>;

} // namespace quarry

template <> struct std::hash<quarry::ScanWarning> {
    std::size_t operator()(const quarry::ScanWarning& warning) const noexcept;
};
