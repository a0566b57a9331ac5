#include "core/report/snapshot_io.h"

#include "core/model/localization.h"
#include "core/report/date_text.h"
#include "core/report/json_fields.h"
#include "core/report/json_writer.h"
#include "core/report/snapshot_decoder.h"

#include <cmath>

namespace quarry::SnapshotIO {
namespace {

using Record = ScanSnapshot::HostRecord;

// Members in sorted key order; absent optionals are left out, never written as null.
void writeRecord(JsonWriter& w, const Record& r) {
    auto put = [&](std::string_view key, const std::optional<std::string>& value) {
        if (value) {
            w.key(key);
            w.value(*value);
        }
    };
    w.beginObject();
    put("bonjourName", r.bonjourName);
    put("hostname", r.hostname);
    w.key("ip");
    w.value(r.ip);
    put("mac", r.mac);
    put("model", r.model);
    put("netbiosName", r.netbiosName);
    w.key("openPorts");
    w.beginArray();
    for (std::int64_t port : r.openPorts)
        w.value(static_cast<long long>(port));
    w.endArray();
    if (r.role) {
        w.key("role");
        w.value(rawValue(*r.role));
    }
    if (r.rttMs) {
        w.key("rttMs");
        w.value(*r.rttMs);
    }
    put("serviceTitle", r.serviceTitle);
    w.key("services");
    w.beginArray();
    for (const std::string& service : r.services)
        w.value(service);
    w.endArray();
    w.key("status");
    w.beginObject();
    w.key(rawValue(r.status));
    w.beginObject();
    w.endObject();
    w.endObject();
    if (r.ttl) {
        w.key("ttl");
        w.value(static_cast<long long>(*r.ttl));
    }
    put("vendor", r.vendor);
    if (r.vendorStatus) {
        w.key("vendorStatus");
        w.value(rawValue(*r.vendorStatus));
    }
    put("workgroup", r.workgroup);
    w.endObject();
}

} // namespace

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
    for (const Record& r : snapshot.hosts)
        writeRecord(w, r);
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
    SnapshotDecoder decoder;
    if (auto refused = bounded_json::parse(bytes, JsonFields::kMaxBytes, decoder, std::move(stop)))
        return unexpected(JsonFields::refusal(*refused, bytes.size()));
    return std::move(decoder).result();
}

std::string defaultFileName(std::chrono::system_clock::time_point now) {
    return "Quarrymap-" + DateText::localFileStamp(now) + "." +
           std::string(ScanSnapshot::fileExtension);
}

} // namespace quarry::SnapshotIO
