#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/mac_address.h"

namespace quarry {

struct Host;

// The edits of the user's label table. A label is stored under the host's anchor (canonical
// MAC when its MAC parses, else its address) so that it follows the device from scan to scan;
// readers find it with MACAddress::label or LabelIndex. Saving is the caller's.
namespace HostLabels {

// Sets, replaces or clears (nothing, or a blank text) the label of `host`. Every other written
// form of the host's MAC and the entry under its address are dropped, so the device keeps one
// entry. The text is stored trimmed of white space and line breaks.
void set(LabelTable& labels, const std::optional<std::string>& text, const Host& host);

// Adds the entries of another table whose keys `labels` does not hold; a key already present
// keeps the user's text. Returns the number of entries added.
int mergeMissing(LabelTable& labels, const LabelTable& other);

// The labels of the listed hosts only, each under the host's anchor (a later host with the
// same anchor wins), as a saved scan carries them.
LabelTable ofHosts(const LabelTable& labels, const std::vector<Host>& hosts);

} // namespace HostLabels
} // namespace quarry
