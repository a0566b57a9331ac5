#pragma once

#include <QString>

#include <optional>
#include <string>

#include "app/model/window/theme.h"
#include "core/model/host.h"
#include "core/report/host_change.h"

namespace quarry {

// One host as the device table draws it: the host and what the table knows around it. Built
// afresh for every paint; the delegate draws it and hit-tests its chips. What a host shows
// anywhere comes from HostPresenter; the helpers below are the rules of the table's own cells.
struct DeviceRow {
    // Cut to what a cell shows (shownHost): a row is built for every paint, and a saved scan's
    // names may be megabytes long.
    Host host;
    // The type estimate, read from the whole host as the inspector reads it.
    struct Type {
        std::string symbol;
        std::string help;
        bool known = false;
        // A probable estimate of a known type: its symbol is drawn faded.
        bool faded = false;
    };
    Type type;
    // The user's label, else the display name; none when neither exists.
    std::optional<std::string> title;
    bool hasLabel = false;
    std::optional<HostChange> change;
    // The search text exactly as typed (not trimmed).
    std::string query;
    bool selected = false;
    // Odd position in the shown list.
    bool alternate = false;

    static ThemeColor latencyTint(std::optional<double> rttMs);
    // What the vendor column shows for a host without a vendor.
    static std::string vendorFallback(const Host& host);

    // The first occurrence of `query` in `text`, ignoring case without any locale, as
    // (start, length) in QString units; none for an empty query or no occurrence.
    struct Range {
        int start = 0;
        int length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    static std::optional<Range> highlight(const QString& text, const QString& query);
};

} // namespace quarry
