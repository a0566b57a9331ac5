#include "core/model/model_coding.h"

#include <array>

namespace quarry {

namespace {

std::string_view article(std::string_view noun) {
    return !noun.empty() && std::string_view("aeiou").find(noun[0]) != std::string_view::npos
               ? "an "
               : "a ";
}

std::string_view jsonKind(nlohmann::json::value_t type) {
    switch (type) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::object:
        return "object";
    case nlohmann::json::value_t::array:
        return "array";
    case nlohmann::json::value_t::string:
        return "string";
    case nlohmann::json::value_t::boolean:
        return "boolean";
    case nlohmann::json::value_t::binary:
        return "binary";
    case nlohmann::json::value_t::discarded:
        return "discarded";
    default:
        return "number";
    }
}

// The French name of a JSON kind, with its article ("un objet", "une liste").
std::string_view frenchKind(std::string_view kind) {
    if (kind == "object")
        return "un objet";
    if (kind == "array")
        return "une liste";
    if (kind == "string")
        return "un texte";
    if (kind == "boolean")
        return "un booléen";
    if (kind == "null")
        return "null";
    if (kind == "number")
        return "un nombre";
    return "une valeur binaire";
}

template <typename T>
Result<T, DecodingError> decodeRawString(const nlohmann::json& json, std::string_view codingPath) {
    if (!json.is_string()) {
        return unexpected(typeMismatch("string", json, codingPath));
    }
    const auto& text = json.get_ref<const std::string&>();
    if (const auto value = fromRawValue<T>(text)) {
        return *value;
    }
    return unexpected(unknownRawValue(text, codingPath));
}

} // namespace

std::string invalidKeyCount() {
    return L("Il faut exactement une clé connue.", "Invalid number of keys found, expected one.");
}

DecodingError typeMismatch(std::string_view expected, const nlohmann::json& found,
                           std::string_view codingPath) {
    return typeMismatch(expected, found.type(), codingPath);
}

DecodingError typeMismatch(std::string_view expected, nlohmann::json::value_t found,
                           std::string_view codingPath) {
    const std::string_view kind = jsonKind(found);
    std::string description =
        L("Il fallait " + std::string(frenchKind(expected)) + ", mais la valeur est " +
              std::string(frenchKind(kind)) + ".",
          "Expected to decode " + std::string(article(expected)) + std::string(expected) +
              " but found " + std::string(article(kind)) + std::string(kind) + " instead.");
    return {DecodingError::Kind::typeMismatch, std::string(codingPath), std::move(description)};
}

DecodingError unknownRawValue(std::string_view text, std::string_view codingPath) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    return {DecodingError::Kind::dataCorrupted, std::string(codingPath),
            L(quoted + " n'est pas une valeur connue.", quoted + " is not a known value.")};
}

nlohmann::json encode(Host::Status status) {
    return nlohmann::json{{std::string(rawValue(status)), nlohmann::json::object()}};
}

nlohmann::json encode(Host::Discovery discovery) {
    return std::string(rawValue(discovery));
}
nlohmann::json encode(Host::Role role) {
    return std::string(rawValue(role));
}
nlohmann::json encode(VendorStatus status) {
    return std::string(rawValue(status));
}
nlohmann::json encode(MACAddress::Kind kind) {
    return std::string(rawValue(kind));
}
nlohmann::json encode(AppLanguage language) {
    return std::string(rawValue(language));
}

template <>
Result<Host::Status, DecodingError> decode<Host::Status>(const nlohmann::json& json,
                                                         std::string_view codingPath) {
    if (!json.is_object()) {
        return unexpected(typeMismatch("object", json, codingPath));
    }
    constexpr std::array kCases{Host::Status::scanning, Host::Status::alive, Host::Status::dead};
    std::optional<Host::Status> found;
    int recognised = 0;
    for (const auto status : kCases) {
        if (json.contains(rawValue(status))) {
            found = status;
            ++recognised;
        }
    }
    if (recognised != 1) {
        return unexpected(DecodingError{DecodingError::Kind::typeMismatch, std::string(codingPath),
                                        invalidKeyCount()});
    }
    const auto key = rawValue(*found);
    std::string path(codingPath);
    path += path.empty() ? "" : ".";
    path += key;
    if (!json.at(std::string(key)).is_object()) {
        return unexpected(typeMismatch("object", json.at(std::string(key)), path));
    }
    return *found;
}

template <>
Result<Host::Discovery, DecodingError> decode<Host::Discovery>(const nlohmann::json& json,
                                                               std::string_view codingPath) {
    return decodeRawString<Host::Discovery>(json, codingPath);
}

template <>
Result<Host::Role, DecodingError> decode<Host::Role>(const nlohmann::json& json,
                                                     std::string_view codingPath) {
    return decodeRawString<Host::Role>(json, codingPath);
}

template <>
Result<VendorStatus, DecodingError> decode<VendorStatus>(const nlohmann::json& json,
                                                         std::string_view codingPath) {
    return decodeRawString<VendorStatus>(json, codingPath);
}

template <>
Result<MACAddress::Kind, DecodingError> decode<MACAddress::Kind>(const nlohmann::json& json,
                                                                 std::string_view codingPath) {
    return decodeRawString<MACAddress::Kind>(json, codingPath);
}

template <>
Result<AppLanguage, DecodingError> decode<AppLanguage>(const nlohmann::json& json,
                                                       std::string_view codingPath) {
    return decodeRawString<AppLanguage>(json, codingPath);
}

} // namespace quarry
