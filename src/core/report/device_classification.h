#pragma once

#include "core/report/device_type.h"

#include <string>
#include <vector>

namespace quarry {

// The estimate for one host: never stored, computed again from the host's current fields
// whenever a row, a filter or an export needs it. Reasons are in the language current at the
// time of the estimate.
struct DeviceClassification {
    enum class Confidence {
        strong,
        probable,
    };

    DeviceType type = DeviceType::unknown;
    Confidence confidence = Confidence::probable;
    std::vector<std::string> reasons;
    std::string symbol;

    bool isCertain() const { return confidence == Confidence::strong; }

    // One line for a tooltip or a status line, in the current language.
    std::string evidence() const;

    friend bool operator==(const DeviceClassification&, const DeviceClassification&) = default;
};

} // namespace quarry
