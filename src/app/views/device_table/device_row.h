#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "app/model/host_actions.h"
#include "app/model/theme.h"
#include "core/model/host.h"
#include "core/report/host_change.h"

namespace quarry {

// (Its header is kept out of moc's sight: moc predefines `linux`, a case of DeviceType.)
struct DeviceClassification;

// One host as the device table draws it: the host and what the table knows around it. Built
// afresh for every paint; the delegate draws it and hit-tests its chips, and the helpers below
// are the pure rules behind each cell.
struct DeviceRow {
    Host host;
    // The user's label, else the display name; none when neither exists.
    std::optional<std::string> title;
    bool hasLabel = false;
    std::optional<HostChange> change;
    // The search text exactly as typed (not trimmed).
    std::string query;
    bool selected = false;
    // Odd position in the shown list.
    bool alternate = false;

    // A Bonjour service chip: the shown name, the stored entry it opens, its tooltip and
    // whether clicking it opens something.
    struct ServiceChip {
        std::string text;
        std::string entry;
        std::string help;
        bool hasAction = false;
    };
    struct PortChip {
        int port = 0;
        std::string text;
        std::string help;
        bool hasAction = false;
    };
    // What the services cell shows: at most three of each kind, the count of those left out,
    // and, for a host with neither services nor ports, its page title or banner.
    struct ServicesCell {
        std::vector<ServiceChip> services;
        std::vector<PortChip> ports;
        int overflow = 0;
        std::optional<std::string> serviceTitle;
    };

    static constexpr int kMaxChipsPerKind = 3;

    static ThemeColor dotColor(const Host& host);
    // The status dot's tooltip, in the current language.
    static std::string statusHelp(const Host& host);
    static ThemeColor latencyTint(std::optional<double> rttMs);
    // What the vendor column shows for a host without a vendor.
    static std::string vendorFallback(const Host& host);
    static ServicesCell servicesCell(const Host& host);
    // The type symbol's tooltip: the evidence for an unknown type, "Probably: …" for a
    // probable one, the type's name for a certain one.
    static std::string typeHelp(const DeviceClassification& classification);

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
