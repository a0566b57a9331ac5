#pragma once

#include "core/model/host.h"

namespace quarry {

// A listed host after a single-host refresh found `record`: each field as HostFields::kAll says
// a refresh writes it. A host that stopped answering keeps what it had, but for the numbers of
// an answer, and its vendor reads as saved rather than fresh.
Host refreshedHost(Host listed, const Host& record);

} // namespace quarry
