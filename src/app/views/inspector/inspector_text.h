#pragma once

#include "app/model/device/host_actions.h"
#include "app/model/window/theme.h"
#include "core/model/host.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// What the inspector writes, apart from its widgets and what it shares with the table
// (HostPresenter): every text and choice that depends only on a host or the ping samples, in
// the current language. Kept pure so that the rules can be checked without building a pane.
namespace InspectorText {

// --- Header ------------------------------------------------------------------------------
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

// --- Live ping ---------------------------------------------------------------------------
// The loss in whole percent, halves away from zero, then " %"; nothing without samples.
std::optional<std::string> lossText(const std::vector<std::optional<double>>& samples);

// --- Actions -----------------------------------------------------------------------------
// A well-known port of the connection is open, else an advertised Bonjour name matches.
bool highlights(HostActions::Connection connection, const Host& host);

// --- Batch view --------------------------------------------------------------------------
std::string selectedCountText(std::size_t count);
// The first twelve addresses joined by ", ", then ", …" when there are more.
std::string addressLine(const std::vector<Host>& hosts);
inline constexpr std::size_t kListedAddresses = 12;

} // namespace InspectorText
} // namespace quarry
