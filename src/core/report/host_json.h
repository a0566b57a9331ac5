#pragma once

#include "core/model/host.h"
#include "core/report/json_writer.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarry::HostJson {

// A member written beside a host's own fields (an export row's label, say).
struct Extra {
    std::string_view key;
    const std::optional<std::string>* value;
};

// One JSON object of `host`'s saved fields (HostFields), members in key order, absent optionals
// left out and lists written even when empty. The caller ensures the round-trip time is finite.
void writeSaved(JsonWriter& w, const Host& host);

// The same of the exported fields, with `extras` (in key order) put in their places.
void writeExported(JsonWriter& w, const Host& host, std::span<const Extra> extras);

} // namespace quarry::HostJson
