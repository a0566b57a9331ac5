#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/mac_address.h"

namespace quarry {

struct Host;
class LabelIndex;

// Which hosts the device list shows: the dead-host rule, the five scope filters and the search
// text, combined with AND and applied in this order, so the cheap flag tests run before the
// classifier, the Bonjour comparison and the text search. The order of the list is not its
// business (HostSortOrder).
struct HostFilter {
    bool showDeadHosts = false;
    // The scope filters.
    bool hasOpenPorts = false;
    bool hasLabel = false;
    bool hasVendor = false;
    bool identifiedDevice = false;
    // A Bonjour service name as stored in hosts' `services`; its display form in the current
    // language also matches.
    std::optional<std::string> service;

    std::string searchQuery;

    bool hasActiveScopeFilters() const;
    // Whether a scope filter or the search hides hosts: any field set away from its default but
    // the dead-host rule. A new rule counts toward it by itself, as soon as it is a field here
    // compared by operator==; only a rule that must not count (as the dead-host rule, which
    // the list does not show as narrowing) is copied into the unnarrowed filter in narrows().
    // A new scope filter is also named in hasActiveScopeFilters and activeFilterNames.
    bool narrows() const;
    // One name per active scope filter, in the current language.
    std::vector<std::string> activeFilterNames() const;
    // Whether every host this filter shows is one `wider` shows: the same filter but a search
    // that holds wider's (the user typed on), so this one may be applied to wider's list alone.
    bool isNarrowingOf(const HostFilter& wider) const;

    // Positions in `hosts` of the hosts that pass, in list order.
    std::vector<std::size_t> select(const std::vector<Host>& hosts, const LabelTable& labels) const;
    // The same with the labels indexed beforehand.
    std::vector<std::size_t> select(const std::vector<Host>& hosts, const LabelIndex& labels) const;

    // The filter prepared for testing hosts one at a time, with the labels of `labels`; it
    // borrows both, so it lives no longer than they stay unchanged.
    class Matcher {
    public:
        Matcher(const HostFilter& filter, const LabelTable& labels);
        // With the labels indexed beforehand, which it borrows.
        Matcher(const HostFilter& filter, const LabelIndex& labels);
        ~Matcher();
        bool operator()(const Host& host) const;

    private:
        struct Prepared;
        const HostFilter& m_filter;
        std::unique_ptr<Prepared> m_prepared;
    };

    friend bool operator==(const HostFilter&, const HostFilter&) = default;
};

} // namespace quarry
