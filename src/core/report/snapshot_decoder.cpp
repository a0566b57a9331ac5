#include "core/report/snapshot_decoder.h"

#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/report/date_text.h"
#include "core/report/json_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace quarry {
namespace {

using nlohmann::json;
using Kind = DecodingError::Kind;

// The document's keys and a record's fields, each in the order a reading meets their faults.
enum TopKey : int { kVersion, kCreatedAt, kRangeInput, kHosts, kLabels, kTopKeyCount };
constexpr std::array<std::string_view, kTopKeyCount> kTopKeys{"version", "createdAt", "rangeInput",
                                                              "hosts", "labels"};

enum Field : int {
    kIp,
    kHostname,
    kMac,
    kVendor,
    kVendorStatus,
    kRttMs,
    kTtl,
    kNetbiosName,
    kWorkgroup,
    kOpenPorts,
    kServiceTitle,
    kModel,
    kBonjourName,
    kServices,
    kRole,
    kStatus,
    kFieldCount,
};
constexpr std::array<std::string_view, kFieldCount> kFields{
    "ip",          "hostname",    "mac",       "vendor",    "vendorStatus", "rttMs",
    "ttl",         "netbiosName", "workgroup", "openPorts", "serviceTitle", "model",
    "bonjourName", "services",    "role",      "status"};

constexpr std::array kStatusCases{Host::Status::scanning, Host::Status::alive, Host::Status::dead};

// The position of `name` in `names`, or names.size() when it is not there.
template <std::size_t N>
int indexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

int statusCaseOf(std::string_view name) {
    for (std::size_t i = 0; i < kStatusCases.size(); ++i) {
        if (rawValue(kStatusCases[i]) == name)
            return static_cast<int>(i);
    }
    return static_cast<int>(kStatusCases.size());
}

bool isNull(json::value_t kind) {
    return kind == json::value_t::null;
}

// Not an integer of the format's range: a number that does not fit, or no number at all.
DecodingError notAnInteger(json::value_t kind, const json* scalar, const std::string& path) {
    return scalar ? JsonFields::notAnInteger(*scalar, path) : typeMismatch("number", kind, path);
}

DecodingError keyNotFound(std::string_view path, std::string_view key) {
    return {Kind::keyNotFound, JsonFields::keyPath(path, key), JsonFields::missingKey(key)};
}

} // namespace

void SnapshotDecoder::Faults::set(int rank, DecodingError error) {
    clear(rank);
    m_faults.emplace_back(rank, std::move(error));
}

void SnapshotDecoder::Faults::clear(int rank) {
    std::erase_if(m_faults, [rank](const auto& fault) { return fault.first == rank; });
}

bool SnapshotDecoder::Faults::has(int rank) const {
    return std::any_of(m_faults.begin(), m_faults.end(),
                       [rank](const auto& fault) { return fault.first == rank; });
}

const DecodingError* SnapshotDecoder::Faults::first() const {
    const auto lowest =
        std::min_element(m_faults.begin(), m_faults.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return lowest == m_faults.end() ? nullptr : &lowest->second;
}

void SnapshotDecoder::scalar(const json& value) {
    take({value.type(), &value});
}

void SnapshotDecoder::string(std::string& text) {
    take({json::value_t::string, nullptr, &text});
}

void SnapshotDecoder::open(json::value_t kind) {
    // Judged by its parent before it is entered.
    m_places.push_back(take({kind}));
}

void SnapshotDecoder::close() {
    const Place closed = m_places.back();
    m_places.pop_back();
    switch (closed) {
    case Place::record:
        finishRecord();
        break;
    case Place::status:
        finishStatus();
        break;
    case Place::labels:
        finishLabels();
        break;
    default:
        break;
    }
}

void SnapshotDecoder::key(std::string& name) {
    switch (m_places.back()) {
    case Place::document:
        m_topKey = indexOf(kTopKeys, name);
        if (m_topKey == kTopKeyCount)
            break;
        // A later duplicate replaces the earlier value, faults included.
        m_seenTopKeys[m_topKey] = true;
        m_faults.clear(m_topKey);
        if (m_topKey == kHosts)
            m_snapshot.hosts.clear();
        if (m_topKey == kLabels) {
            m_snapshot.labels.clear();
            m_badLabels.clear();
        }
        break;
    case Place::record:
        m_field = indexOf(kFields, name);
        if (m_field != kFieldCount)
            resetField();
        break;
    case Place::status:
        m_statusCase = statusCaseOf(name);
        break;
    case Place::labels:
        m_labelKey = std::move(name);
        break;
    default:
        break;
    }
}

Result<ScanSnapshot, DecodingError> SnapshotDecoder::result() && {
    if (m_rootFault)
        return unexpected(std::move(*m_rootFault));
    for (int key = 0; key < kTopKeyCount; ++key) {
        if (!m_seenTopKeys[key])
            m_faults.set(key, keyNotFound({}, kTopKeys[key]));
    }
    if (const DecodingError* fault = m_faults.first())
        return unexpected(*fault);
    return std::move(m_snapshot);
}

SnapshotDecoder::Place SnapshotDecoder::take(const Value& value) {
    if (m_places.empty())
        return takeRoot(value);
    switch (m_places.back()) {
    case Place::ignored:
        return Place::ignored;
    case Place::document:
        return takeTopLevel(value);
    case Place::hosts:
        return takeHost(value);
    case Place::record:
        return takeField(value);
    case Place::ports:
        return takePort(value);
    case Place::services:
        return takeService(value);
    case Place::status:
        return takeStatusCase(value);
    case Place::labels:
        return takeLabel(value);
    }
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeRoot(const Value& value) {
    if (value.kind == json::value_t::object)
        return Place::document;
    m_rootFault = typeMismatch("object", value.kind, "");
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeTopLevel(const Value& value) {
    const std::string path(m_topKey < kTopKeyCount ? kTopKeys[m_topKey] : "");
    switch (m_topKey) {
    case kVersion:
        if (value.scalar) {
            if (auto version =
                    JsonFields::integerIn(*value.scalar, std::numeric_limits<long long>::min(),
                                          std::numeric_limits<long long>::max())) {
                m_snapshot.version = *version;
                break;
            }
        }
        m_faults.set(kVersion, notAnInteger(value.kind, value.scalar, path));
        break;
    case kCreatedAt:
        if (!value.text)
            m_faults.set(kCreatedAt, typeMismatch("string", value.kind, path));
        else if (auto date = DateText::parseIso8601(*value.text))
            m_snapshot.createdAt = *date;
        else
            m_faults.set(kCreatedAt, {Kind::dataCorrupted, path,
                                      L("La date n'est pas au format ISO 8601.",
                                        "Expected date string to be ISO8601-formatted.")});
        break;
    case kRangeInput:
        if (value.text)
            m_snapshot.rangeInput = std::move(*value.text);
        else
            m_faults.set(kRangeInput, typeMismatch("string", value.kind, path));
        break;
    case kHosts:
        if (value.kind == json::value_t::array)
            return Place::hosts;
        m_faults.set(kHosts, typeMismatch("array", value.kind, path));
        break;
    case kLabels:
        if (value.kind == json::value_t::object)
            return Place::labels;
        m_faults.set(kLabels, typeMismatch("object", value.kind, path));
        break;
    default:
        break;
    }
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeHost(const Value& value) {
    if (m_faults.has(kHosts))
        return Place::ignored;
    if (value.kind != json::value_t::object) {
        m_faults.set(kHosts, typeMismatch("object", value.kind, recordPath()));
        return Place::ignored;
    }
    m_record = {};
    m_seenIp = false;
    m_recordFaults.reset();
    return Place::record;
}

void SnapshotDecoder::resetField() {
    ScanSnapshot::HostRecord& r = m_record;
    m_recordFaults.clear(m_field);
    switch (m_field) {
    case kIp:
        m_seenIp = true;
        r.ip.clear();
        break;
    case kHostname:
        r.hostname.reset();
        break;
    case kMac:
        r.mac.reset();
        break;
    case kVendor:
        r.vendor.reset();
        break;
    case kVendorStatus:
        r.vendorStatus.reset();
        break;
    case kRttMs:
        r.rttMs.reset();
        break;
    case kTtl:
        r.ttl.reset();
        break;
    case kNetbiosName:
        r.netbiosName.reset();
        break;
    case kWorkgroup:
        r.workgroup.reset();
        break;
    case kOpenPorts:
        r.openPorts.clear();
        break;
    case kServiceTitle:
        r.serviceTitle.reset();
        break;
    case kModel:
        r.model.reset();
        break;
    case kBonjourName:
        r.bonjourName.reset();
        break;
    case kServices:
        r.services.clear();
        break;
    case kRole:
        r.role.reset();
        break;
    case kStatus:
        r.status = Host::Status::alive;
        break;
    default:
        break;
    }
}

SnapshotDecoder::Place SnapshotDecoder::takeField(const Value& value) {
    ScanSnapshot::HostRecord& r = m_record;
    // Every field but the address may be null, which leaves it absent.
    if (m_field != kIp && isNull(value.kind))
        return Place::ignored;
    switch (m_field) {
    case kIp:
        if (!value.text) {
            faultField(typeMismatch("string", value.kind, fieldPath()));
            break;
        }
        r.ip = std::move(*value.text);
        if (!IPv4::uint32(r.ip))
            faultField({Kind::dataCorrupted, fieldPath(),
                        L("\"" + r.ip + "\" n'est pas une adresse IPv4 valide",
                          "\"" + r.ip + "\" is not a valid IPv4 address")});
        break;
    case kHostname:
        return takeStringField(value, r.hostname);
    case kMac:
        return takeStringField(value, r.mac);
    case kVendor:
        return takeStringField(value, r.vendor);
    case kNetbiosName:
        return takeStringField(value, r.netbiosName);
    case kWorkgroup:
        return takeStringField(value, r.workgroup);
    case kServiceTitle:
        return takeStringField(value, r.serviceTitle);
    case kModel:
        return takeStringField(value, r.model);
    case kBonjourName:
        return takeStringField(value, r.bonjourName);
    case kVendorStatus:
        return takeCoded(value, r.vendorStatus);
    case kRole:
        return takeCoded(value, r.role);
    case kRttMs:
        if (!value.scalar || !value.scalar->is_number())
            faultField(typeMismatch("number", value.kind, fieldPath()));
        else if (const double rtt = value.scalar->get<double>(); !std::isfinite(rtt))
            faultField({Kind::dataCorrupted, fieldPath(), JsonFields::notFinite()});
        else
            r.rttMs = rtt;
        break;
    case kTtl:
        if (value.scalar) {
            if (auto ttl =
                    JsonFields::integerIn(*value.scalar, std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max())) {
                r.ttl = *ttl;
                break;
            }
        }
        faultField(notAnInteger(value.kind, value.scalar, fieldPath()));
        break;
    case kOpenPorts:
    case kServices:
        if (value.kind == json::value_t::array) {
            m_elementIndex = 0;
            return m_field == kOpenPorts ? Place::ports : Place::services;
        }
        faultField(typeMismatch("array", value.kind, fieldPath()));
        break;
    case kStatus:
        if (value.kind == json::value_t::object) {
            m_statusCases = {};
            return Place::status;
        }
        faultField(typeMismatch("object", value.kind, fieldPath()));
        break;
    default:
        break;
    }
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeStringField(const Value& value,
                                                        std::optional<std::string>& out) {
    if (value.text)
        out = std::move(*value.text);
    else
        faultField(typeMismatch("string", value.kind, fieldPath()));
    return Place::ignored;
}

template <typename T>
SnapshotDecoder::Place SnapshotDecoder::takeCoded(const Value& value, std::optional<T>& out) {
    if (!value.text) {
        faultField(typeMismatch("string", value.kind, fieldPath()));
    } else if (auto coded = fromRawValue<T>(*value.text)) {
        out = *coded;
    } else {
        faultField(unknownRawValue(*value.text, fieldPath()));
    }
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takePort(const Value& value) {
    if (m_recordFaults.has(kOpenPorts))
        return Place::ignored;
    const std::size_t index = m_elementIndex++;
    if (value.scalar) {
        if (auto port =
                JsonFields::integerIn(*value.scalar, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max())) {
            m_record.openPorts.push_back(*port);
            return Place::ignored;
        }
    }
    faultField(notAnInteger(value.kind, value.scalar, JsonFields::indexPath(fieldPath(), index)));
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeService(const Value& value) {
    if (m_recordFaults.has(kServices))
        return Place::ignored;
    const std::size_t index = m_elementIndex++;
    if (value.text)
        m_record.services.push_back(std::move(*value.text));
    else
        faultField(typeMismatch("string", value.kind, JsonFields::indexPath(fieldPath(), index)));
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeStatusCase(const Value& value) {
    if (m_statusCase < static_cast<int>(kStatusCases.size()))
        m_statusCases[m_statusCase] = value.kind;
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeLabel(const Value& value) {
    if (value.text) {
        m_badLabels.erase(m_labelKey);
        m_snapshot.labels.insert_or_assign(std::move(m_labelKey), std::move(*value.text));
    } else {
        m_snapshot.labels.erase(m_labelKey);
        m_badLabels.insert_or_assign(std::move(m_labelKey), value.kind);
    }
    return Place::ignored;
}

void SnapshotDecoder::finishStatus() {
    const auto given = std::count_if(m_statusCases.begin(), m_statusCases.end(),
                                     [](const auto& kind) { return kind.has_value(); });
    if (given != 1) {
        faultField({Kind::typeMismatch, fieldPath(), invalidKeyCount()});
        return;
    }
    const std::size_t index =
        static_cast<std::size_t>(std::find_if(m_statusCases.begin(), m_statusCases.end(),
                                              [](const auto& kind) { return kind.has_value(); }) -
                                 m_statusCases.begin());
    if (*m_statusCases[index] != json::value_t::object) {
        faultField(typeMismatch("object", *m_statusCases[index],
                                JsonFields::keyPath(fieldPath(), rawValue(kStatusCases[index]))));
        return;
    }
    m_record.status = kStatusCases[index];
}

void SnapshotDecoder::finishRecord() {
    if (!m_seenIp)
        m_recordFaults.set(kIp, keyNotFound(recordPath(), "ip"));
    if (const DecodingError* fault = m_recordFaults.first())
        m_faults.set(kHosts, *fault);
    else
        m_snapshot.hosts.push_back(std::move(m_record));
}

void SnapshotDecoder::finishLabels() {
    if (m_badLabels.empty())
        return;
    const auto& [key, kind] = *m_badLabels.begin();
    m_faults.set(kLabels, typeMismatch("string", kind, JsonFields::keyPath("labels", key)));
}

void SnapshotDecoder::faultField(DecodingError error) {
    m_recordFaults.set(m_field, std::move(error));
}

std::string SnapshotDecoder::recordPath() const {
    return JsonFields::indexPath("hosts", m_snapshot.hosts.size());
}

std::string SnapshotDecoder::fieldPath() const {
    return JsonFields::keyPath(recordPath(), kFields[static_cast<std::size_t>(m_field)]);
}

} // namespace quarry
