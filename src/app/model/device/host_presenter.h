#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/device/host_actions.h"
#include "app/model/window/theme.h"
#include "core/model/host.h"
#include "core/model/mac_address.h"
#include "core/report/device_classification.h"

namespace quarry {

struct ServiceRecord;

// How the window shows a host wherever it appears, a table row or the inspector: its name, its
// status, its estimated type with the reasons behind it, and its service and port chips, in the
// current language. Pure rules, checked without a display. (Keep this header out of moc's
// sight: moc predefines `linux`, a case of DeviceType.)
namespace HostPresenter {

// --- Name --------------------------------------------------------------------------------
struct Name {
    // The user's label, else the display name; none when neither exists.
    std::optional<std::string> text;
    bool isLabel = false;
};
Name name(const Host& host, const LabelTable& labels);
// The label or the display name, else the address.
std::string title(const Host& host, const LabelTable& labels);
// The stored label of the host, or the empty text.
std::string storedLabel(const Host& host, const LabelTable& labels);

// --- Status ------------------------------------------------------------------------------
ThemeColor statusColor(const Host& host);
// The table's status dot tooltip: "Responds to ping".
std::string statusHelp(const Host& host);
// The inspector's status line: "Online".
std::string statusText(const Host& host);

// --- Estimated type ----------------------------------------------------------------------
inline constexpr std::size_t kShownReasons = 5;

// Texts are made when asked for, so a row painted again and again pays only for what it draws.
class Estimate {
public:
    explicit Estimate(DeviceClassification classification)
        : m_classification(std::move(classification)) {}

    const std::string& symbol() const { return m_classification.symbol; }
    bool isKnown() const { return m_classification.type != DeviceType::unknown; }
    // A probable estimate of a known type: its symbol is drawn faded.
    bool isFaded() const { return isKnown() && !m_classification.isCertain(); }
    // The reasons on one line.
    std::string evidence() const { return m_classification.evidence(); }
    // The table's type symbol tooltip: the evidence for an unknown type, "Probably: Printer"
    // for a probable one, "Printer" for a certain one.
    std::string help() const;
    // "probably Printer", "Printer", or nothing for the unknown type.
    std::optional<std::string> caption() const;
    // "Type: Printer", "Probable type: Printer", "Unknown type".
    std::string line() const;
    // The reasons listed under the type line: the first kShownReasons.
    std::vector<std::string> shownReasons() const;

private:
    DeviceClassification m_classification;
};
Estimate estimate(const Host& host);

// --- The table's services cell -----------------------------------------------------------
// A Bonjour service chip: the shown name, the stored entry it opens, its tooltip and whether
// clicking it opens something.
struct ServiceChip {
    std::string text;
    std::string entry;
    std::string help;
    bool hasAction = false;
};
struct PortChip {
    int port = 0;
    std::string text;
    std::string help;
    bool hasAction = false;
};
// At most three of each kind, the count of those left out, and, for a host with neither
// services nor ports, its page title or banner.
struct ServicesCell {
    std::vector<ServiceChip> services;
    std::vector<PortChip> ports;
    int overflow = 0;
    std::optional<std::string> serviceTitle;
};
inline constexpr int kMaxChipsPerKind = 3;
ServicesCell servicesCell(const Host& host);

// --- The inspector's chips ---------------------------------------------------------------
// "Open HTTP", "Open HTTP on port 8080".
std::string openTooltip(HostActions::Connection connection, std::optional<int> port);
// "22 ssh", or the bare number.
std::string portChipText(int port);
// "Port 9: no known action".
std::string unknownPortTooltip(int port);
// "Web · Printer": the record's type as shown, then its name.
std::string serviceChipText(const ServiceRecord& record);
// Outside text shown on one line of a chip: line breaks become spaces and anything past
// `maxCharacters` becomes "…".
std::string chipText(std::string_view text, std::size_t maxCharacters = 40);

} // namespace HostPresenter
} // namespace quarry
