#include "core/report/host_json.h"

#include "core/model/host_fields.h"

#include <type_traits>

namespace quarry::HostJson {
namespace {

void write(JsonWriter& w, const std::string& text) {
    w.value(text);
}

void write(JsonWriter& w, double number) {
    w.value(number);
}

void write(JsonWriter& w, int number) {
    w.value(number);
}

template <typename Coded>
requires std::is_enum_v<Coded>
void write(JsonWriter& w, Coded coded) {
    w.value(rawValue(coded));
}

void write(JsonWriter& w, Host::Status status) {
    // The status is written as a case with no values: {"alive": {}}.
    w.beginObject();
    w.key(rawValue(status));
    w.beginObject();
    w.endObject();
    w.endObject();
}

template <typename T> void write(JsonWriter& w, const std::vector<T>& values) {
    w.beginArray();
    for (const T& value : values) {
        write(w, value);
    }
    w.endArray();
}

template <typename T> void writeMember(JsonWriter& w, std::string_view key, const T& value) {
    if constexpr (HostFields::isOptional<T>) {
        if (value) {
            w.key(key);
            write(w, *value);
        }
    } else {
        w.key(key);
        write(w, value);
    }
}

template <typename Wanted>
void writeObject(JsonWriter& w, const Host& host, Wanted wanted, std::span<const Extra> extras) {
    w.beginObject();
    auto extra = extras.begin();
    for (const std::size_t index : HostFields::kKeyOrder) {
        HostFields::visit(index, [&](const auto& field) {
            if (!wanted(field)) {
                return;
            }
            for (; extra != extras.end() && extra->key < field.key; ++extra) {
                writeMember(w, extra->key, *extra->value);
            }
            writeMember(w, field.key, host.*field.member);
        });
    }
    for (; extra != extras.end(); ++extra) {
        writeMember(w, extra->key, *extra->value);
    }
    w.endObject();
}

} // namespace

void writeSaved(JsonWriter& w, const Host& host) {
    writeObject(w, host, [](const auto& field) { return field.saved(); }, {});
}

void writeExported(JsonWriter& w, const Host& host, std::span<const Extra> extras) {
    writeObject(
        w, host, [](const auto& field) { return field.exported(); }, extras);
}

} // namespace quarry::HostJson
