#include "core/report/snapshot_io.h"

#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/report/date_text.h"
#include "core/report/json_fields.h"
#include "core/report/json_writer.h"

#include <cmath>

namespace quarry::SnapshotIO {
namespace {

using nlohmann::json;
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

// Older documents lack most keys: only "ip" is required.
Result<Record, DecodingError> recordFromJson(const json& value, const std::string& path) {
    JsonFields::Reader reader(value, path);
    Record r;
    reader.requiredString("ip", r.ip);
    if (!reader.failed() && !IPv4::uint32(r.ip))
        reader.fail({DecodingError::Kind::dataCorrupted, JsonFields::keyPath(path, "ip"),
                     L("\"" + r.ip + "\" n'est pas une adresse IPv4 valide",
                       "\"" + r.ip + "\" is not a valid IPv4 address")});
    reader.optionalString("hostname", r.hostname);
    reader.optionalString("mac", r.mac);
    reader.optionalString("vendor", r.vendor);
    reader.optionalVendorStatus("vendorStatus", r.vendorStatus);
    reader.optionalNumber("rttMs", r.rttMs);
    reader.optionalInt("ttl", r.ttl);
    reader.optionalString("netbiosName", r.netbiosName);
    reader.optionalString("workgroup", r.workgroup);
    reader.optionalIntList("openPorts", r.openPorts);
    reader.optionalString("serviceTitle", r.serviceTitle);
    reader.optionalString("model", r.model);
    reader.optionalString("bonjourName", r.bonjourName);
    reader.optionalStringList("services", r.services);
    reader.optionalRole("role", r.role);
    reader.optionalStatus("status", r.status);
    if (reader.failed())
        return unexpected(reader.error());
    return r;
}

} // namespace

Result<std::string, EncodingError> encode(const ScanSnapshot& snapshot) {
    for (std::size_t i = 0; i < snapshot.hosts.size(); ++i) {
        const std::optional<double>& rtt = snapshot.hosts[i].rttMs;
        if (rtt && !std::isfinite(*rtt))
            return unexpected(
                EncodingError{JsonFields::keyPath(JsonFields::indexPath("hosts", i), "rttMs"),
                              "Unable to encode a non-finite number as JSON."});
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

Result<ScanSnapshot, DecodingError> decode(std::string_view bytes) {
    auto parsed = JsonFields::parse(bytes);
    if (!parsed)
        return unexpected(parsed.error());

    ScanSnapshot snapshot;
    JsonFields::Reader reader(*parsed, "");
    long long version = 0;
    reader.requiredInt("version", version);
    snapshot.version = version;

    if (const json* createdAt = reader.requiredValue("createdAt")) {
        if (!createdAt->is_string())
            reader.fail(typeMismatch("string", *createdAt, "createdAt"));
        else if (auto date = DateText::parseIso8601(createdAt->get_ref<const std::string&>()))
            snapshot.createdAt = *date;
        else
            reader.fail({DecodingError::Kind::dataCorrupted, "createdAt",
                         "Expected date string to be ISO8601-formatted."});
    }

    reader.requiredString("rangeInput", snapshot.rangeInput);

    if (const json* hosts = reader.requiredValue("hosts")) {
        if (!hosts->is_array()) {
            reader.fail(typeMismatch("array", *hosts, "hosts"));
        } else {
            // No room is reserved for entries not yet checked: "[1,1,1,...]" would ask for
            // a record's size per byte of text before the first entry fails.
            for (std::size_t i = 0; i < hosts->size() && !reader.failed(); ++i) {
                auto record = recordFromJson((*hosts)[i], JsonFields::indexPath("hosts", i));
                if (!record)
                    reader.fail(record.error());
                else
                    snapshot.hosts.push_back(std::move(*record));
            }
        }
    }

    if (const json* labels = reader.requiredValue("labels")) {
        if (!labels->is_object()) {
            reader.fail(typeMismatch("object", *labels, "labels"));
        } else {
            for (const auto& [key, label] : labels->items()) {
                if (!label.is_string()) {
                    reader.fail(typeMismatch("string", label, JsonFields::keyPath("labels", key)));
                    break;
                }
                snapshot.labels.emplace(key, label.get<std::string>());
            }
        }
    }

    if (reader.failed())
        return unexpected(reader.error());
    return snapshot;
}

std::string defaultFileName(std::chrono::system_clock::time_point now) {
    return "Quarrymap-" + DateText::localFileStamp(now) + "." +
           std::string(ScanSnapshot::fileExtension);
}

} // namespace quarry::SnapshotIO
