#include "core/report/device_classification.h"

#include "core/model/localization.h"

namespace quarry {

std::string DeviceClassification::evidence() const {
    if (type == DeviceType::unknown) {
        if (!reasons.empty())
            return reasons.front();
        return L("Pas assez d'indices pour estimer le type d'appareil.",
                 "Not enough clues to estimate the device type.");
    }
    std::string text;
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        if (i > 0)
            text += " ; ";
        text += reasons[i];
    }
    text += isCertain() ? std::string(".") : L(". Estimation à confirmer.", ". Probable estimate.");
    return text;
}

} // namespace quarry
