#pragma once

#include "core/model/host.h"
#include "core/model/model_coding.h"
#include "core/model/vendor_status.h"
#include "core/result.h"
#include "core/text/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the JSON of saved scans and exports: bounded parsing, the integers and errors both
// share, and a reader of typed fields in a parsed tree that stops at the first failure (saved
// scans are read without a tree, by SnapshotDecoder, to the same rules).
namespace quarry::JsonFields {

// The longest document read; a saved scan of 65,536 hosts stays far below it.
inline constexpr std::size_t kMaxBytes = 256u << 20;

// Parses JSON text through bounded_json::parse: refuses bytes that are not JSON, documents
// past its limits or kMaxBytes, and (as an error, never an exception) a tree that does not fit
// in memory.
Result<nlohmann::json, DecodingError> parse(std::string_view bytes);

// The error for a document of `byteCount` bytes that bounded_json refused, in the current
// language, with the line and column of a syntax error.
DecodingError refusal(const bounded_json::ParseError& error, std::size_t byteCount);

// An integer, or a float with no fraction (as 64.0), within [low, high].
std::optional<long long> integerIn(const nlohmann::json& value, long long low, long long high);
// Why `value` is not such an integer: not a number at all, or one that does not fit.
DecodingError notAnInteger(const nlohmann::json& value, const std::string& path);

// "hosts[3].ip: <description>", or the description alone at the top of the document, in the
// current language.
std::string describe(const DecodingError& error);

// The descriptions of a missing key and of a number that is not finite, in the current language.
std::string missingKey(std::string_view key);
std::string notFinite();

// "hosts" + 3 -> "hosts[3]"; "hosts[3]" + "ip" -> "hosts[3].ip".
std::string indexPath(std::string_view path, std::size_t index);
std::string keyPath(std::string_view path, std::string_view key);

// Reads the fields of one JSON object in order. A missing optional key, or one holding null,
// leaves the field absent; a wrong type, a non-finite number or an unknown word is a failure.
// After the first failure every later read does nothing, so callers check once at the end.
class Reader {
public:
    Reader(const nlohmann::json& object, std::string path);

    void requiredString(std::string_view key, std::string& out);
    void requiredIntList(std::string_view key, std::vector<int>& out);
    void requiredStatus(std::string_view key, Host::Status& out);
    // The raw JSON under a required key (of any type), or null after a failure.
    const nlohmann::json* requiredValue(std::string_view key);

    void optionalString(std::string_view key, std::optional<std::string>& out);
    void optionalNumber(std::string_view key, std::optional<double>& out);
    void optionalInt(std::string_view key, std::optional<int>& out);
    // Absent keeps `out` as it is (callers start from an empty list).
    void optionalIntList(std::string_view key, std::vector<int>& out);
    void optionalVendorStatus(std::string_view key, std::optional<VendorStatus>& out);
    void optionalRole(std::string_view key, std::optional<Host::Role>& out);
    // Absent keeps `out` as it is.
    void optionalStatus(std::string_view key, Host::Status& out);

    void fail(DecodingError error);
    bool failed() const { return m_error.has_value(); }
    const DecodingError& error() const { return *m_error; }

private:
    // The value under `key`, or null when it is absent, null, or a failure happened before.
    const nlohmann::json* present(std::string_view key);
    template <typename T, typename Out> void optionalCoded(std::string_view key, Out& out);
    template <typename Int> void optionalInteger(std::string_view key, std::optional<Int>& out);
    template <typename Int> void optionalIntegerList(std::string_view key, std::vector<Int>& out);

    const nlohmann::json& m_object;
    std::string m_path;
    std::optional<DecodingError> m_error;
};

} // namespace quarry::JsonFields
