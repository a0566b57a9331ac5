#pragma once

#include "core/model/raw_value.h"
#include "core/report/scan_snapshot.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quarry {

// How one device differs between the current scan and a baseline.
class HostChange {
public:
    enum class Kind {
        modified,
        missing,
        newHost, // "new" is a keyword
    };

    // The compared fields, in the order a modified change lists them.
    enum class ChangedField {
        hostname,
        mac,
        vendor,
        openPorts,
        serviceTitle,
    };

    static HostChange modified(std::vector<ChangedField> fields);
    static HostChange missing(Host record);
    static HostChange newHost();

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    // The changed fields of a `modified` change, never empty; empty for the other kinds.
    const std::vector<ChangedField>& fields() const;
    // The baseline's record of a `missing` change; null for the other kinds.
    const Host* record() const;

    // "Modified: name, ports", "Missing", "New", in the current language.
    std::string label() const;
    std::string_view sfSymbol() const;

    friend bool operator==(const HostChange&, const HostChange&) = default;

private:
    struct New {
        friend bool operator==(const New&, const New&) = default;
    };
    // Built in place: from a payload moved in, GCC 12 at -O3 or with the sanitizers warns that
    // the vector of a payload that holds something else may be read uninitialised.
    template <std::size_t Index, typename... Args>
    explicit HostChange(std::in_place_index_t<Index> index, Args&&... args)
        : m_payload(index, std::forward<Args>(args)...) {}

    std::variant<std::vector<ChangedField>, Host, New> m_payload;
};

std::string_view rawValue(HostChange::ChangedField field);
// "name", "MAC", "vendor", "ports", "service" in the current language.
std::string label(HostChange::ChangedField field);

template <>
std::optional<HostChange::ChangedField>
fromRawValue<HostChange::ChangedField>(std::string_view raw);

template <> struct CaseList<HostChange::ChangedField> {
    static constexpr std::array values = {
        HostChange::ChangedField::hostname, HostChange::ChangedField::mac,
        HostChange::ChangedField::vendor, HostChange::ChangedField::openPorts,
        HostChange::ChangedField::serviceTitle};
};

} // namespace quarry
