#include "core/report/json_fields.h"

#include "core/model/localization.h"
#include "core/text/byte_size_text.h"

#include <cmath>
#include <limits>
#include <vector>

namespace quarry::JsonFields {
namespace {

using nlohmann::json;

DecodingError corrupted(std::string path, std::string description) {
    return {DecodingError::Kind::dataCorrupted, std::move(path), std::move(description)};
}

std::string number(std::size_t value) {
    return std::to_string(value);
}

// "at line 3, column 7", where a person finds the place in an editor.
std::string place(const bounded_json::TextPosition& position) {
    return L("à la ligne " + number(position.line) + ", colonne " + number(position.column),
             "at line " + number(position.line) + ", column " + number(position.column));
}

} // namespace

std::optional<long long> integerIn(const json& value, long long low, long long high) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        auto v = value.get<long long>();
        if (v >= low && v <= high)
            return v;
    } else if (value.is_number_unsigned()) {
        auto v = value.get<unsigned long long>();
        if (v <= static_cast<unsigned long long>(high))
            return static_cast<long long>(v);
    } else if (value.is_number_float()) {
        // Compared as v < high + 1: LLONG_MAX becomes 2^63 as a double, which no long long
        // holds. Both bounds of int and long long are exact as doubles.
        double v = value.get<double>();
        if (std::isfinite(v) && std::trunc(v) == v && v >= static_cast<double>(low) &&
            v < static_cast<double>(high) + 1.0)
            return static_cast<long long>(v);
    }
    return std::nullopt;
}

DecodingError notAnInteger(const json& value, const std::string& path) {
    if (!value.is_number())
        return typeMismatch("number", value, path);
    const std::string text = "<" + value.dump() + ">";
    return corrupted(path,
                     L("Le nombre " + text + " n'est pas un entier dans les limites permises.",
                       "The number " + text + " is not a whole number within range."));
}

std::string missingKey(std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    return L("Aucune valeur pour la clé " + quoted + ".",
             "No value associated with key " + quoted + ".");
}

std::string notFinite() {
    return L("Le nombre n'est pas fini.", "The number is not finite.");
}

DecodingError refusal(const bounded_json::ParseError& error, std::size_t byteCount) {
    switch (error.kind) {
    case bounded_json::ParseFailure::tooLarge:
        if (byteCount > kMaxBytes) {
            const std::string size = mebibyteText(kMaxBytes);
            return corrupted({}, L("Le document dépasse " + size + ".",
                                   "The document is larger than " + size + "."));
        }
        return corrupted({}, L("Le document contient trop de valeurs ou demande trop de mémoire.",
                               "The document holds too many values or needs too much memory."));
    case bounded_json::ParseFailure::tooDeep:
        return corrupted({}, L("Le document est imbriqué trop profondément.",
                               "The document is nested too deeply."));
    case bounded_json::ParseFailure::numberOutOfRange:
        return corrupted({}, L("Le nombre " + place(error.position) + " est trop grand.",
                               "The number " + place(error.position) + " is too large."));
    case bounded_json::ParseFailure::stopped:
        return corrupted({}, L("La lecture a été arrêtée.", "The reading was stopped."));
    case bounded_json::ParseFailure::invalidUnicode:
        return corrupted({},
                         L("Un texte " + place(error.position) + " n'est pas de l'Unicode valide.",
                           "A text " + place(error.position) + " is not valid Unicode."));
    case bounded_json::ParseFailure::unreadable:
    case bounded_json::ParseFailure::syntaxError:
        break;
    }
    if (byteCount == 0)
        return corrupted({}, L("Le document est vide.", "The document is empty."));
    return corrupted({}, L("Le texte n'est pas du JSON valide " + place(error.position) + ".",
                           "The text is not valid JSON " + place(error.position) + "."));
}

Result<json, DecodingError> parse(std::string_view bytes) {
    auto parsed = bounded_json::parse(bytes, kMaxBytes);
    if (!parsed)
        return unexpected(refusal(parsed.error(), bytes.size()));
    return std::move(*parsed);
}

std::string describe(const DecodingError& error) {
    if (error.codingPath.empty())
        return error.description;
    return error.codingPath + L(" : ", ": ") + error.description;
}

std::string indexPath(std::string_view path, std::size_t index) {
    return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string keyPath(std::string_view path, std::string_view key) {
    std::string out(path);
    if (!out.empty())
        out += '.';
    out += key;
    return out;
}

Reader::Reader(const json& object, std::string path) : m_object(object), m_path(std::move(path)) {
    if (!m_object.is_object())
        fail(typeMismatch("object", m_object, m_path));
}

void Reader::fail(DecodingError error) {
    if (!m_error)
        m_error = std::move(error);
}

const json* Reader::present(std::string_view key) {
    if (m_error)
        return nullptr;
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const json* Reader::requiredValue(std::string_view key) {
    if (m_error)
        return nullptr;
    auto it = m_object.find(key);
    if (it == m_object.end()) {
        fail({DecodingError::Kind::keyNotFound, keyPath(m_path, key), missingKey(key)});
        return nullptr;
    }
    return &*it;
}

void Reader::requiredString(std::string_view key, std::string& out) {
    const json* value = requiredValue(key);
    if (!value)
        return;
    if (!value->is_string())
        return fail(typeMismatch("string", *value, keyPath(m_path, key)));
    out = value->get<std::string>();
}

void Reader::requiredIntList(std::string_view key, std::vector<int>& out) {
    const json* value = requiredValue(key);
    if (value && value->is_null())
        return fail(typeMismatch("array", *value, keyPath(m_path, key)));
    optionalIntList(key, out);
}

void Reader::requiredStatus(std::string_view key, Host::Status& out) {
    const json* value = requiredValue(key);
    if (value && value->is_null())
        return fail(typeMismatch("object", *value, keyPath(m_path, key)));
    optionalStatus(key, out);
}

void Reader::optionalString(std::string_view key, std::optional<std::string>& out) {
    const json* value = present(key);
    if (!value)
        return;
    if (!value->is_string())
        return fail(typeMismatch("string", *value, keyPath(m_path, key)));
    out = value->get<std::string>();
}

void Reader::optionalNumber(std::string_view key, std::optional<double>& out) {
    const json* value = present(key);
    if (!value)
        return;
    if (!value->is_number())
        return fail(typeMismatch("number", *value, keyPath(m_path, key)));
    double v = value->get<double>();
    if (!std::isfinite(v))
        return fail(corrupted(keyPath(m_path, key), notFinite()));
    out = v;
}

template <typename Int>
void Reader::optionalInteger(std::string_view key, std::optional<Int>& out) {
    const json* value = present(key);
    if (!value)
        return;
    auto v = integerIn(*value, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
    if (!v)
        return fail(notAnInteger(*value, keyPath(m_path, key)));
    out = static_cast<Int>(*v);
}

template <typename Int>
void Reader::optionalIntegerList(std::string_view key, std::vector<Int>& out) {
    const json* value = present(key);
    if (!value)
        return;
    std::string path = keyPath(m_path, key);
    if (!value->is_array())
        return fail(typeMismatch("array", *value, path));
    std::vector<Int> list;
    list.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        const json& element = (*value)[i];
        auto v =
            integerIn(element, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
        if (!v)
            return fail(notAnInteger(element, indexPath(path, i)));
        list.push_back(static_cast<Int>(*v));
    }
    out = std::move(list);
}

void Reader::optionalInt(std::string_view key, std::optional<int>& out) {
    optionalInteger(key, out);
}

void Reader::optionalIntList(std::string_view key, std::vector<int>& out) {
    optionalIntegerList(key, out);
}

// A coded value (vendor status, role, status) under an optional key, decoded with its own coding.
template <typename T, typename Out> void Reader::optionalCoded(std::string_view key, Out& out) {
    const json* value = present(key);
    if (!value)
        return;
    auto decoded = decode<T>(*value, keyPath(m_path, key));
    if (!decoded)
        return fail(decoded.error());
    out = *decoded;
}

void Reader::optionalVendorStatus(std::string_view key, std::optional<VendorStatus>& out) {
    optionalCoded<VendorStatus>(key, out);
}

void Reader::optionalRole(std::string_view key, std::optional<Host::Role>& out) {
    optionalCoded<Host::Role>(key, out);
}

void Reader::optionalStatus(std::string_view key, Host::Status& out) {
    optionalCoded<Host::Status>(key, out);
}

} // namespace quarry::JsonFields
