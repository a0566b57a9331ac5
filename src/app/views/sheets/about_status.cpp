#include "app/views/sheets/about_status.h"

#include "core/probes/icmp_pinger.h"
#include "core/probes/oui_lookup.h"

namespace quarry {

AboutStatus AboutStatus::engine() {
    AboutStatus status;
    status.icmpAvailable = [] { return ICMPPinger::shared() != nullptr; };
    status.registryEntries = []() -> std::optional<std::size_t> {
        const OUILookup& registry = OUILookup::shared();
        if (!registry.isAvailable()) {
            return std::nullopt;
        }
        return registry.entryCount();
    };
    return status;
}

} // namespace quarry
