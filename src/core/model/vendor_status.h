#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/raw_value.h"

namespace quarry {

// The outcome of a vendor look-up for one host. Its raw value (the case name) is what saved
// scans and exports store.
enum class VendorStatus {
    matched,
    localAddress,
    nonUnicast,
    invalidAddress,
    notFound,
    macUnavailable,
    queryFailed,
    databaseUnavailable,
    historical,
};

template <> std::optional<VendorStatus> fromRawValue<VendorStatus>(std::string_view raw);
std::string_view rawValue(VendorStatus status);
// The sentence shown for the status, in the current language.
std::string label(VendorStatus status);

// What a vendor look-up returns.
struct VendorResolution {
    std::optional<std::string> vendor;
    VendorStatus status;
};

} // namespace quarry
