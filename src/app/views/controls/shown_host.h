#pragma once

#include "core/model/host.h"

namespace quarry {

// The host as a view shows it: its names, model, vendor and title cut as shownText cuts them,
// so that a view copies, compares and lays out no more than it shows. The address, the MAC and
// the service entries stay whole: labels and actions use them. Rules that read more than is
// shown (the type estimate) read the whole host.
Host shownHost(const Host& host);

} // namespace quarry
