#pragma once

#include "core/model/model_coding.h"
#include "core/report/scan_snapshot.h"
#include "core/result.h"
#include "core/text/bounded_json.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarry {

// Reads a saved-scan document as the parser meets it, straight into its records: a document of
// 65,536 hosts never exists as a tree. It reads as JsonFields::Reader reads a tree: of duplicate
// keys the last one counts, null leaves an optional field absent, keys the format does not name
// are passed over, and of several faults the one reported is the one a reading in field order
// (the top-level keys, then each record's fields) meets first, wherever it lies in the text.
// Records after the first bad one are not read. Each record is read in place into the
// document's host list, field by field as HostFields describes them.
//
// Fed by bounded_json::parse, which refuses syntax errors and documents past its limits before
// any fault found here counts.
class SnapshotDecoder final : public bounded_json::Events {
public:
    // `documentBytes`, the length of the text, sizes the host list once.
    explicit SnapshotDecoder(std::size_t documentBytes = 0) : m_documentBytes(documentBytes) {}

    void scalar(const nlohmann::json& value) override;
    void string(std::string& text) override;
    void key(std::string& name) override;
    void open(nlohmann::json::value_t kind) override;
    void close() override;

    // The document, or its first fault; only once the whole text was read.
    Result<ScanSnapshot, DecodingError> result() &&;

private:
    // Where the contents of an open container go.
    enum class Place {
        ignored, // a value the format does not read, or one already found wrong
        document,
        hosts,
        record,
        list, // the elements of a record's list field
        status,
        labels,
    };

    // A value as it arrives: its kind and, for a scalar or a string, the value itself.
    struct Value {
        nlohmann::json::value_t kind;
        const nlohmann::json* scalar = nullptr;
        std::string* text = nullptr;
    };

    // One fault per field, ranked in reading order; a duplicate key clears its field's fault.
    class Faults {
    public:
        void set(int rank, DecodingError error);
        void clear(int rank);
        bool has(int rank) const;
        // The fault of the lowest rank, or null.
        const DecodingError* first() const;
        void reset() { m_faults.clear(); }

    private:
        std::vector<std::pair<int, DecodingError>> m_faults;
    };

    Place take(const Value& value);
    Place takeRoot(const Value& value);
    Place takeTopLevel(const Value& value);
    Place takeHost(const Value& value);
    Place takeField(const Value& value);
    Place takeValue(const Value& value, std::string& address);
    Place takeValue(const Value& value, std::optional<std::string>& out);
    Place takeValue(const Value& value, std::optional<double>& out);
    Place takeValue(const Value& value, std::optional<int>& out);
    template <typename Coded> Place takeValue(const Value& value, std::optional<Coded>& out);
    template <typename T> Place takeValue(const Value& value, std::vector<T>& out);
    Place takeValue(const Value& value, Host::Status& out);
    Place takeElement(const Value& value);
    void takeElement(const Value& value, std::vector<int>& out, std::size_t index);
    void takeElement(const Value& value, std::vector<std::string>& out, std::size_t index);
    Place takeStatusCase(const Value& value);
    Place takeLabel(const Value& value);
    void finishRecord();
    void finishStatus();
    void finishLabels();
    void resetField();
    void faultField(DecodingError error);
    Host& record() { return m_snapshot.hosts.back(); }
    std::string recordPath() const;
    std::string fieldPath() const;

    std::vector<Place> m_places; // the open containers, innermost last
    ScanSnapshot m_snapshot;

    // The document's keys, in reading order.
    int m_topKey = 0;
    std::array<bool, 5> m_seenTopKeys{};
    std::optional<DecodingError> m_rootFault;
    Faults m_faults;

    std::size_t m_documentBytes;

    // The record being read (the last of m_snapshot.hosts, at m_recordIndex) and its field, by
    // position in HostFields::kAll, which is the order faults rank in.
    std::size_t m_recordIndex = 0;
    std::size_t m_field = 0;
    bool m_seenIp = false;
    Faults m_recordFaults;
    std::size_t m_elementIndex = 0; // within a list field
    // The kind of value under each status case seen ("scanning", "alive", "dead").
    int m_statusCase = 0;
    std::array<std::optional<nlohmann::json::value_t>, 3> m_statusCases{};

    std::string m_labelKey;
    // Labels that are not texts, by key: the first in key order is the fault.
    std::map<std::string, nlohmann::json::value_t, std::less<>> m_badLabels;
};

} // namespace quarry
