#include "core/model/rescan_interval.h"

#include "core/model/localization.h"

namespace quarry {

template <> std::optional<RescanInterval> fromRawValue<RescanInterval>(std::string_view raw) {
    for (const auto interval : allCases<RescanInterval>()) {
        if (rawValue(interval) == raw) {
            return interval;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(RescanInterval interval) {
    switch (interval) {
    case RescanInterval::off:
        return "off";
    case RescanInterval::s30:
        return "s30";
    case RescanInterval::m1:
        return "m1";
    case RescanInterval::m5:
        return "m5";
    case RescanInterval::m15:
        return "m15";
    }
    return "off";
}

std::optional<double> seconds(RescanInterval interval) {
    switch (interval) {
    case RescanInterval::off:
        return std::nullopt;
    case RescanInterval::s30:
        return 30.0;
    case RescanInterval::m1:
        return 60.0;
    case RescanInterval::m5:
        return 300.0;
    case RescanInterval::m15:
        return 900.0;
    }
    return std::nullopt;
}

std::string label(RescanInterval interval) {
    switch (interval) {
    case RescanInterval::off:
        return L("Désactivé", "Off");
    case RescanInterval::s30:
        return "30 s";
    case RescanInterval::m1:
        return "1 min";
    case RescanInterval::m5:
        return "5 min";
    case RescanInterval::m15:
        return "15 min";
    }
    return {};
}

std::string menuLabel(RescanInterval interval) {
    if (interval == RescanInterval::off) {
        return L("Rescan automatique désactivé", "Auto-rescan off");
    }
    return L("Rescan toutes les ", "Rescan every ") + label(interval);
}

} // namespace quarry
