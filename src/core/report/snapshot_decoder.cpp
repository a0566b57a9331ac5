#include "core/report/snapshot_decoder.h"

#include "core/model/host_fields.h"
#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/report/json_fields.h"
#include "core/text/date_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quarry {
namespace {

using nlohmann::json;
using Kind = DecodingError::Kind;

// The document's keys and a record's fields, each in the order a reading meets their faults.
enum TopKey : int { kVersion, kCreatedAt, kRangeInput, kHosts, kLabels, kTopKeyCount };
constexpr std::array<std::string_view, kTopKeyCount> kTopKeys{"version", "createdAt", "rangeInput",
                                                              "hosts", "labels"};

constexpr std::size_t kIp = HostFields::savedIndexOf("ip");
static_assert(kIp < HostFields::kCount);

// A field's rank among a record's faults.
int rank(std::size_t field) {
    return static_cast<int>(field);
}

// An integer of the format's range, 64 bits.
std::optional<std::int64_t> formatInteger(const json* scalar) {
    if (!scalar)
        return std::nullopt;
    return JsonFields::integerIn(*scalar, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max());
}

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
        m_field = HostFields::savedIndexOf(name);
        if (m_field != HostFields::kCount)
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
    case Place::list:
        return takeElement(value);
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
    m_recordIndex = m_snapshot.hosts.size();
    if (value.kind != json::value_t::object) {
        m_faults.set(kHosts, typeMismatch("object", value.kind, recordPath()));
        return Place::ignored;
    }
    if (m_snapshot.hosts.capacity() == 0) {
        // A saved record takes a hundred bytes or more: room for every record of a full
        // document at once, and for no more than a /16 whatever the text holds.
        m_snapshot.hosts.reserve(std::min<std::size_t>(m_documentBytes / 128, 65'536));
    }
    m_snapshot.hosts.emplace_back().id = Uuid(); // a saved record has no identity
    m_seenIp = false;
    m_recordFaults.reset();
    return Place::record;
}

void SnapshotDecoder::resetField() {
    static const Host empty;
    m_recordFaults.clear(rank(m_field));
    if (m_field == kIp)
        m_seenIp = true;
    HostFields::visit(m_field,
                      [&](const auto& field) { record().*field.member = empty.*field.member; });
}

SnapshotDecoder::Place SnapshotDecoder::takeField(const Value& value) {
    // Every field but the address may be null, which leaves it absent.
    if (m_field != kIp && isNull(value.kind))
        return Place::ignored;
    Place place = Place::ignored;
    HostFields::visit(m_field,
                      [&](const auto& field) { place = takeValue(value, record().*field.member); });
    return place;
}

SnapshotDecoder::Place SnapshotDecoder::takeValue(const Value& value, std::string& address) {
    if (!value.text) {
        faultField(typeMismatch("string", value.kind, fieldPath()));
        return Place::ignored;
    }
    address = std::move(*value.text);
    if (!IPv4::uint32(address))
        faultField({Kind::dataCorrupted, fieldPath(),
                    L("\"" + address + "\" n'est pas une adresse IPv4 valide",
                      "\"" + address + "\" is not a valid IPv4 address")});
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeValue(const Value& value,
                                                  std::optional<std::string>& out) {
    if (value.text)
        out = std::move(*value.text);
    else
        faultField(typeMismatch("string", value.kind, fieldPath()));
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeValue(const Value& value, std::optional<double>& out) {
    if (!value.scalar || !value.scalar->is_number())
        faultField(typeMismatch("number", value.kind, fieldPath()));
    else if (const double number = value.scalar->get<double>(); !std::isfinite(number))
        faultField({Kind::dataCorrupted, fieldPath(), JsonFields::notFinite()});
    else
        out = number;
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeValue(const Value& value, std::optional<int>& out) {
    const auto number = formatInteger(value.scalar);
    if (!number)
        faultField(notAnInteger(value.kind, value.scalar, fieldPath()));
    else if (std::in_range<int>(*number)) // beyond int it is no real one: left out
        out = static_cast<int>(*number);
    return Place::ignored;
}

template <typename Coded>
SnapshotDecoder::Place SnapshotDecoder::takeValue(const Value& value, std::optional<Coded>& out) {
    if (!value.text) {
        faultField(typeMismatch("string", value.kind, fieldPath()));
    } else if (auto coded = fromRawValue<Coded>(*value.text)) {
        out = *coded;
    } else {
        faultField(unknownRawValue(*value.text, fieldPath()));
    }
    return Place::ignored;
}

template <typename T>
SnapshotDecoder::Place SnapshotDecoder::takeValue(const Value& value, std::vector<T>&) {
    if (value.kind == json::value_t::array) {
        m_elementIndex = 0;
        return Place::list;
    }
    faultField(typeMismatch("array", value.kind, fieldPath()));
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeValue(const Value& value, Host::Status&) {
    if (value.kind == json::value_t::object) {
        m_statusCases = {};
        return Place::status;
    }
    faultField(typeMismatch("object", value.kind, fieldPath()));
    return Place::ignored;
}

SnapshotDecoder::Place SnapshotDecoder::takeElement(const Value& value) {
    if (m_recordFaults.has(rank(m_field)))
        return Place::ignored;
    const std::size_t index = m_elementIndex++;
    HostFields::visit(m_field, [&](const auto& field) {
        using Field = typename std::remove_cvref_t<decltype(field)>::Value;
        if constexpr (HostFields::isList<Field>)
            takeElement(value, record().*field.member, index);
    });
    return Place::ignored;
}

void SnapshotDecoder::takeElement(const Value& value, std::vector<int>& out, std::size_t index) {
    const auto number = formatInteger(value.scalar);
    if (!number)
        faultField(
            notAnInteger(value.kind, value.scalar, JsonFields::indexPath(fieldPath(), index)));
    else if (std::in_range<int>(*number)) // beyond int it is no real port: left out
        out.push_back(static_cast<int>(*number));
}

void SnapshotDecoder::takeElement(const Value& value, std::vector<std::string>& out,
                                  std::size_t index) {
    if (value.text)
        out.push_back(std::move(*value.text));
    else
        faultField(typeMismatch("string", value.kind, JsonFields::indexPath(fieldPath(), index)));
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
    record().status = kStatusCases[index];
}

void SnapshotDecoder::finishRecord() {
    if (!m_seenIp)
        m_recordFaults.set(kIp, keyNotFound(recordPath(), "ip"));
    if (const DecodingError* fault = m_recordFaults.first()) {
        m_faults.set(kHosts, *fault);
        m_snapshot.hosts.pop_back();
    }
}

void SnapshotDecoder::finishLabels() {
    if (m_badLabels.empty())
        return;
    const auto& [key, kind] = *m_badLabels.begin();
    m_faults.set(kLabels, typeMismatch("string", kind, JsonFields::keyPath("labels", key)));
}

void SnapshotDecoder::faultField(DecodingError error) {
    m_recordFaults.set(rank(m_field), std::move(error));
}

std::string SnapshotDecoder::recordPath() const {
    return JsonFields::indexPath("hosts", m_recordIndex);
}

std::string SnapshotDecoder::fieldPath() const {
    return JsonFields::keyPath(recordPath(), HostFields::kKeys[m_field]);
}

} // namespace quarry
