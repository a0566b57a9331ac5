#pragma once

#include "app/model/host_actions.h"
#include "app/model/theme.h"
#include "core/model/host.h"
#include "core/model/mac_address.h"
#include "core/report/device_classification.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

struct ServiceRecord;

// What the inspector writes, apart from its widgets: every text and choice that depends only on
// a host, a classification or the ping samples, in the current language. Kept pure so that the
// rules can be checked without building a pane.
namespace InspectorText {

// --- Header ------------------------------------------------------------------------------
// The stored label, else the display name, else the address.
std::string title(const Host& host, const LabelTable& labels);
// The stored label of the host, or the empty text.
std::string storedLabel(const Host& host, const LabelTable& labels);

struct StatusLine {
    ThemeColor dot;
    std::string text;
};
StatusLine statusLine(const Host& host);
// "probably Printer", "Printer", or nothing for the unknown type.
std::optional<std::string> typeText(const DeviceClassification& classification);
// The symbol is drawn faded for a probable estimate of a known type.
bool isFadedSymbol(const DeviceClassification& classification);
// The label field's footnote.
std::string labelFootnote(const Host& host);

// --- Identity ----------------------------------------------------------------------------
struct InfoRow {
    std::string label;
    std::string value;
    bool mono = false;
    bool dim = false;
};
// The rows with a value, in order.
std::vector<InfoRow> infoRows(const Host& host);
// "Type: Printer", "Probable type: Printer", "Unknown type".
std::string typeLine(const DeviceClassification& classification);
inline constexpr std::size_t kShownReasons = 5;

// --- Services and ports ------------------------------------------------------------------
// "Open HTTP", "Open HTTP on port 8080".
std::string openTooltip(HostActions::Connection connection, std::optional<int> port);
// "22 ssh", or the bare number.
std::string portChipText(int port);
// "Port 9: no known action".
std::string unknownPortTooltip(int port);
// "Web · Printer": the record's type as shown, then its name.
std::string serviceChipText(const ServiceRecord& record);

// --- Live ping ---------------------------------------------------------------------------
// The loss in whole percent, halves away from zero, then " %"; nothing without samples.
std::optional<std::string> lossText(const std::vector<std::optional<double>>& samples);

// --- Actions -----------------------------------------------------------------------------
std::string_view connectionSymbol(HostActions::Connection connection);
// A well-known port of the connection is open, else an advertised Bonjour name matches.
bool highlights(HostActions::Connection connection, const Host& host);

// --- Batch view --------------------------------------------------------------------------
std::string selectedCountText(std::size_t count);
// The first twelve addresses joined by ", ", then ", …" when there are more.
std::string addressLine(const std::vector<Host>& hosts);
inline constexpr std::size_t kListedAddresses = 12;

// Outside text shown on one line of a chip: line breaks become spaces and anything past
// `maxCharacters` becomes "…".
std::string chipText(std::string_view text, std::size_t maxCharacters = 40);

} // namespace InspectorText
} // namespace quarry
