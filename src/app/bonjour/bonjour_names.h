#pragma once

#include "app/bonjour/txt_record.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The vocabulary of Bonjour discovery: the browsed service types with their stored display names,
// the identity order of types, and the rules that turn announced names and TXT records into what
// the user sees. Pure functions of their arguments; all texts are UTF-8.
namespace quarry::bonjour {

struct ServiceType {
    std::string_view type;        // "_rfb._tcp"
    std::string_view displayName; // stored form, five of them French ("Partage d'écran")
};

inline constexpr std::string_view kDeviceInfoType = "_device-info._tcp";
inline constexpr std::string_view kGoogleCastType = "_googlecast._tcp";
inline constexpr std::string_view kDeviceInfoFrench = "Infos appareil";
inline constexpr std::string_view kDeviceInfoEnglish = "Device info";

const std::array<ServiceType, 27>& serviceTypes();
const std::array<std::string_view, 25>& identityTypes();
// Position of a type in identityTypes(); 25 for a type not listed.
int identityPosition(std::string_view type);
bool isDeviceInfoDisplayName(std::string_view displayName);
bool isUdpType(std::string_view type);

// The stored display name in the given language: the five French names and their English
// counterparts map to the language's form; any other text is returned unchanged.
std::string displayService(std::string_view text, bool english);
// The same in the current language.
std::string displayService(std::string_view text);

// The instance-name cleanup: trims, drops hexadecimal (or, for AirPlay audio and Sonos, any)
// "prefix@" parts, a trailing " [...]", a "-" suffix of 16 or more hexadecimal digits and
// " (n)" copy counters.
std::string cleanName(std::string_view rawName, std::string_view type);

// The first of the model TXT keys ("model", "md", "am", "ty", "product") with a text value.
std::optional<std::string> modelHint(const TxtRecord* txt);

// The name shown for a result: for Google Cast a non-empty "fn" entry replaces the cleaned name.
std::string instanceName(std::string_view rawName, std::string_view type, const TxtRecord* txt);

// The normalised device name under which device-information models are stored and looked up:
// lower case, diacritics folded, spaces to "-", apostrophes (straight and curly) removed.
std::string deviceNameKey(std::string_view name);

} // namespace quarry::bonjour
