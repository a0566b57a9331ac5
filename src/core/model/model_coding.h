#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/model/host.h"
#include "core/model/localization.h"
#include "core/model/mac_address.h"
#include "core/model/vendor_status.h"
#include "core/result.h"

// JSON forms of the model's enumerations, shared by saved scans and exports.
//   Host::Status      {"alive": {}}  (one key, the case name, holding an empty object)
//   everything else   the raw-value string ("tcp", "gateway", "notFound", ...)
namespace quarry {

struct DecodingError {
    enum class Kind {
        typeMismatch,  // the JSON value has the wrong shape
        dataCorrupted, // the shape is right but the value is not one of the known ones
        keyNotFound,   // a required key is missing
    };
    Kind kind;
    // Where in the document, e.g. "hosts[3].status"; empty at the top.
    std::string codingPath;
    // In the language current when the error was made.
    std::string description;
};

nlohmann::json encode(Host::Status status);
nlohmann::json encode(Host::Discovery discovery);
nlohmann::json encode(Host::Role role);
nlohmann::json encode(VendorStatus status);
nlohmann::json encode(MACAddress::Kind kind);
nlohmann::json encode(AppLanguage language);

// decode<Host::Status>(json, "hosts[0].status"). Specialised for the types encoded above.
template <typename T>
Result<T, DecodingError> decode(const nlohmann::json& json, std::string_view codingPath = {});

template <>
Result<Host::Status, DecodingError> decode<Host::Status>(const nlohmann::json& json,
                                                         std::string_view codingPath);
template <>
Result<Host::Discovery, DecodingError> decode<Host::Discovery>(const nlohmann::json& json,
                                                               std::string_view codingPath);
template <>
Result<Host::Role, DecodingError> decode<Host::Role>(const nlohmann::json& json,
                                                     std::string_view codingPath);
template <>
Result<VendorStatus, DecodingError> decode<VendorStatus>(const nlohmann::json& json,
                                                         std::string_view codingPath);
template <>
Result<MACAddress::Kind, DecodingError> decode<MACAddress::Kind>(const nlohmann::json& json,
                                                                 std::string_view codingPath);
template <>
Result<AppLanguage, DecodingError> decode<AppLanguage>(const nlohmann::json& json,
                                                       std::string_view codingPath);

// "Expected to decode an object but found a string instead." for a value of the wrong shape.
DecodingError typeMismatch(std::string_view expected, const nlohmann::json& found,
                           std::string_view codingPath);
DecodingError typeMismatch(std::string_view expected, nlohmann::json::value_t found,
                           std::string_view codingPath);

// "\"router\" is not a known value." for a raw value no case has.
DecodingError unknownRawValue(std::string_view text, std::string_view codingPath);

// The description of a status object with no known key, or more than one.
std::string invalidKeyCount();

} // namespace quarry
