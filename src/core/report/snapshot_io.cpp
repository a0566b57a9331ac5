#include "core/report/snapshot_io.h"

#include "core/model/localization.h"
#include "core/report/host_json.h"
#include "core/report/json_fields.h"
#include "core/report/json_writer.h"
#include "core/report/snapshot_decoder.h"
#include "core/text/date_text.h"

#include <cmath>

namespace quarry::SnapshotIO {

Result<std::string, EncodingError> encode(const ScanSnapshot& snapshot) {
    for (std::size_t i = 0; i < snapshot.hosts.size(); ++i) {
        const std::optional<double>& rtt = snapshot.hosts[i].rttMs;
        if (rtt && !std::isfinite(*rtt))
            return unexpected(
                EncodingError{JsonFields::keyPath(JsonFields::indexPath("hosts", i), "rttMs"),
                              L("Un nombre non fini ne peut pas s'écrire en JSON.",
                                "Unable to encode a non-finite number as JSON.")});
    }

    std::string out;
    out.reserve(snapshot.hosts.size() * 512 + snapshot.labels.size() * 64 + 256);
    JsonWriter w(out);
    w.beginObject();
    w.key("createdAt");
    w.value(DateText::iso8601(snapshot.createdAt));
    w.key("hosts");
    w.beginArray();
    for (const Host& host : snapshot.hosts)
        HostJson::writeSaved(w, host);
    w.endArray();
    w.key("labels");
    w.beginObject();
    for (const auto& [key, label] : snapshot.labels) { // a std::map: keys in byte order
        w.key(key);
        w.value(label);
    }
    w.endObject();
    w.key("rangeInput");
    w.value(snapshot.rangeInput);
    w.key("version");
    w.value(snapshot.version);
    w.endObject();
    return out;
}

Result<ScanSnapshot, DecodingError> decode(std::string_view bytes, std::stop_token stop) {
    SnapshotDecoder decoder(bytes.size());
    if (auto refused = bounded_json::parse(bytes, JsonFields::kMaxBytes, decoder, std::move(stop)))
        return unexpected(JsonFields::refusal(*refused, bytes.size()));
    return std::move(decoder).result();
}

std::string defaultFileName(std::chrono::system_clock::time_point now) {
    return "Quarrymap-" + DateText::localFileStamp(now) + "." +
           std::string(ScanSnapshot::fileExtension);
}

} // namespace quarry::SnapshotIO
