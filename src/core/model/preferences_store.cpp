#include "core/model/preferences_store.h"

#include <mutex>

#include "core/model/json_preferences_store.h"
#include "core/text/unicode_text.h"

namespace quarry {

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kDataKey = "base64";

std::string encodeBase64(const PreferencesStore::Data& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out.push_back(kBase64Alphabet[(v >> 18) & 63]);
        out.push_back(kBase64Alphabet[(v >> 12) & 63]);
        out.push_back(kBase64Alphabet[(v >> 6) & 63]);
        out.push_back(kBase64Alphabet[v & 63]);
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t v = (bytes[i] << 16) | (two ? bytes[i + 1] << 8 : 0);
        out.push_back(kBase64Alphabet[(v >> 18) & 63]);
        out.push_back(kBase64Alphabet[(v >> 12) & 63]);
        out.push_back(two ? kBase64Alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

std::optional<PreferencesStore::Data> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    PreferencesStore::Data out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        const int v = base64Value(text[i]);
        if (v < 0) {
            return std::nullopt;
        }
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((accumulator >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace

std::optional<std::string> PreferencesStore::string(std::string_view key) const {
    const auto v = value(key);
    if (!v || !v->is_string()) {
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<bool> PreferencesStore::boolean(std::string_view key) const {
    const auto v = value(key);
    if (!v || !v->is_boolean()) {
        return std::nullopt;
    }
    return v->get<bool>();
}

std::optional<bool> PreferencesStore::booleanReading(std::string_view key) const {
    const auto v = value(key);
    if (!v) {
        return std::nullopt;
    }
    if (v->is_boolean()) {
        return v->get<bool>();
    }
    if (v->is_number()) {
        return v->get<double>() != 0;
    }
    if (v->is_string()) {
        const std::string text =
            text::toLower(text::trimWhitespace(v->get_ref<const std::string&>()));
        return text == "yes" || text == "true" || text == "1";
    }
    return false;
}

std::optional<double> PreferencesStore::number(std::string_view key) const {
    const auto v = value(key);
    if (!v || !v->is_number()) {
        return std::nullopt;
    }
    return v->get<double>();
}

std::optional<std::int64_t> PreferencesStore::integer(std::string_view key) const {
    const auto v = value(key);
    if (!v || !v->is_number_integer()) {
        return std::nullopt;
    }
    if (v->is_number_unsigned() &&
        v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return v->get<std::int64_t>();
}

std::optional<std::vector<std::string>> PreferencesStore::stringList(std::string_view key) const {
    const auto v = value(key);
    if (!v || !v->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const auto& element : *v) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        out.push_back(element.get<std::string>());
    }
    return out;
}

std::optional<PreferencesStore::StringMap> PreferencesStore::stringMap(std::string_view key) const {
    const auto v = value(key);
    if (!v || !v->is_object()) {
        return std::nullopt;
    }
    StringMap out;
    for (const auto& [name, element] : v->items()) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        out.emplace(name, element.get<std::string>());
    }
    return out;
}

std::optional<PreferencesStore::Data> PreferencesStore::data(std::string_view key) const {
    const auto v = value(key);
    if (!v || !v->is_object() || v->size() != 1) {
        return std::nullopt;
    }
    const auto it = v->find(kDataKey);
    if (it == v->end() || !it->is_string()) {
        return std::nullopt;
    }
    return decodeBase64(it->get_ref<const std::string&>());
}

void PreferencesStore::modify(std::string_view key, const Change& change) {
    if (auto changed = change(value(key))) {
        setValue(key, std::move(*changed));
    } else {
        remove(key);
    }
}

void PreferencesStore::setString(std::string_view key, std::string value) {
    setValue(key, nlohmann::json(std::move(value)));
}

void PreferencesStore::setBoolean(std::string_view key, bool value) {
    setValue(key, nlohmann::json(value));
}

void PreferencesStore::setNumber(std::string_view key, double value) {
    setValue(key, nlohmann::json(value));
}

void PreferencesStore::setInteger(std::string_view key, std::int64_t value) {
    setValue(key, nlohmann::json(value));
}

void PreferencesStore::setStringList(std::string_view key, const std::vector<std::string>& value) {
    setValue(key, nlohmann::json(value));
}

void PreferencesStore::setStringMap(std::string_view key, const StringMap& value) {
    setValue(key, nlohmann::json(value));
}

void PreferencesStore::setData(std::string_view key, const Data& value) {
    setValue(key, nlohmann::json{{kDataKey, encodeBase64(value)}});
}

void PreferencesStore::setNoticeHandler(NoticeHandler) {}

std::shared_ptr<void> PreferencesStore::listen(WriterListener) {
    return nullptr;
}

bool PreferencesStore::flush(std::chrono::milliseconds) {
    return true;
}

} // namespace quarry
