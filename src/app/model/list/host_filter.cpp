#include "app/model/list/host_filter.h"

#include <algorithm>

#include "app/bonjour/bonjour_names.h"
#include "app/model/labels/label_index.h"
#include "app/model/list/host_search.h"
#include "core/model/host.h"
#include "core/model/localization.h"
#include "core/report/device_classifier.h"
#include "core/text/unicode_text.h"

namespace quarry {
namespace {

// A stored name passes when it is the filter's text, or when both read the same in the
// current language ("Imprimante" stored by one browser, "Printer" chosen in the sidebar).
class ServiceMatch {
public:
    explicit ServiceMatch(const std::string& filter)
        : m_filter(filter), m_english(Localization::isEnglish()),
          m_display(bonjour::displayService(filter, m_english)) {}

    bool operator()(const Host& host) const {
        const auto& services = host.services;
        if (std::find(services.begin(), services.end(), m_filter) != services.end()) {
            return true;
        }
        return std::any_of(services.begin(), services.end(), [this](const std::string& s) {
            return bonjour::displayService(s, m_english) == m_display;
        });
    }

private:
    const std::string& m_filter;
    bool m_english;
    std::string m_display;
};

} // namespace

bool HostFilter::hasActiveScopeFilters() const {
    return hasOpenPorts || hasLabel || hasVendor || identifiedDevice || service.has_value();
}

bool HostFilter::narrows() const {
    HostFilter unnarrowed;
    unnarrowed.showDeadHosts = showDeadHosts;
    return *this != unnarrowed;
}

std::vector<std::string> HostFilter::activeFilterNames() const {
    std::vector<std::string> names;
    if (hasOpenPorts) {
        names.push_back(L("Ports ouverts", "Open ports"));
    }
    if (hasLabel) {
        names.push_back(L("Nommés", "Named"));
    }
    if (hasVendor) {
        names.push_back(L("Fabricant connu", "Known vendor"));
    }
    if (identifiedDevice) {
        names.push_back(L("Type identifié", "Identified type"));
    }
    if (service) {
        names.push_back(bonjour::displayService(*service));
    }
    return names;
}

bool HostFilter::isNarrowingOf(const HostFilter& wider) const {
    HostFilter same = wider;
    same.searchQuery = searchQuery;
    // A host passes a search when its lower-cased query is in one of its lower-cased texts; a
    // text holding this query's holds every part of it.
    return same == *this &&
           text::toLower(searchQuery).find(text::toLower(wider.searchQuery)) != std::string::npos;
}

struct HostFilter::Matcher::Prepared {
    Prepared(const HostFilter& filter, const LabelTable& labels)
        : ownIndex(std::in_place, labels), labelIndex(*ownIndex), search(filter.searchQuery) {
        prepareService(filter);
    }
    Prepared(const HostFilter& filter, const LabelIndex& labels)
        : labelIndex(labels), search(filter.searchQuery) {
        prepareService(filter);
    }
    void prepareService(const HostFilter& filter) {
        if (filter.service) {
            serviceMatch.emplace(*filter.service);
        }
    }
    std::optional<LabelIndex> ownIndex;
    const LabelIndex& labelIndex;
    HostSearch search;
    std::optional<ServiceMatch> serviceMatch;
};

HostFilter::Matcher::Matcher(const HostFilter& filter, const LabelTable& labels)
    : m_filter(filter), m_prepared(std::make_unique<Prepared>(filter, labels)) {}

HostFilter::Matcher::Matcher(const HostFilter& filter, const LabelIndex& labels)
    : m_filter(filter), m_prepared(std::make_unique<Prepared>(filter, labels)) {}

HostFilter::Matcher::~Matcher() = default;

bool HostFilter::Matcher::operator()(const Host& host) const {
    const HostFilter& f = m_filter;
    if (!f.showDeadHosts && host.status == Host::Status::dead) {
        return false;
    }
    if (f.hasOpenPorts && host.openPorts.empty()) {
        return false;
    }
    if (f.hasLabel && !m_prepared->labelIndex.find(host)) {
        return false;
    }
    if (f.hasVendor && (!host.vendor || host.vendor->empty())) {
        return false;
    }
    if (f.identifiedDevice && DeviceClassifier::classify(host) == DeviceType::unknown) {
        return false;
    }
    if (m_prepared->serviceMatch && !(*m_prepared->serviceMatch)(host)) {
        return false;
    }
    return m_prepared->search.matches(host, m_prepared->labelIndex);
}

namespace {

std::vector<std::size_t> selectWith(const std::vector<Host>& hosts,
                                    const HostFilter::Matcher& passes) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (passes(hosts[i])) {
            kept.push_back(i);
        }
    }
    return kept;
}

} // namespace

std::vector<std::size_t> HostFilter::select(const std::vector<Host>& hosts,
                                            const LabelTable& labels) const {
    return selectWith(hosts, Matcher(*this, labels));
}

std::vector<std::size_t> HostFilter::select(const std::vector<Host>& hosts,
                                            const LabelIndex& labels) const {
    return selectWith(hosts, Matcher(*this, labels));
}

} // namespace quarry
