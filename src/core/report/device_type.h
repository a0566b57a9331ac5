#pragma once

#include "core/model/raw_value.h"

#include <array>
#include <string>
#include <string_view>

namespace quarry {

// What a device probably is. The raw value is the case name ("networkGear" with its capital G);
// exports write it as a plain text.
enum class DeviceType {
    router,
    networkGear,
    printer,
    tv,
    mac,
    phone,
    watch,
    speaker,
    camera,
    console,
    server,
    nas,
    iot,
    windows,
    linux,
    computer,
    unknown,
};

std::string_view rawValue(DeviceType type);

// The name shown to people, in the current language.
std::string label(DeviceType type);

// The type's plain symbol name; a classification may refine it (desktop Mac, iPad).
std::string_view sfSymbol(DeviceType type);

template <> std::optional<DeviceType> fromRawValue<DeviceType>(std::string_view raw);

template <> struct CaseList<DeviceType> {
    static constexpr std::array values = {
        DeviceType::router,  DeviceType::networkGear, DeviceType::printer, DeviceType::tv,
        DeviceType::mac,     DeviceType::phone,       DeviceType::watch,   DeviceType::speaker,
        DeviceType::camera,  DeviceType::console,     DeviceType::server,  DeviceType::nas,
        DeviceType::iot,     DeviceType::windows,     DeviceType::linux,   DeviceType::computer,
        DeviceType::unknown,
    };
};

} // namespace quarry
