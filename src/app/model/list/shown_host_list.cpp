#include "app/model/list/shown_host_list.h"

#include <algorithm>
#include <utility>

#include "app/model/labels/host_labels.h"
#include "app/model/list/removed_positions.h"
#include "app/platform/disposal.h"
#include "core/model/host.h"

namespace quarry {

void ShownHostList::hostAppended(std::size_t position, const Host& host) {
    m_sorter.assign(position, host);
    markPending(position);
}

void ShownHostList::hostUpdated(std::size_t position, const Host& host) {
    m_sorter.assign(position, host);
    markPending(position);
}

void ShownHostList::hostsReplaced(const std::vector<Host>& hosts) {
    m_sorter.assignAll(hosts);
    startAfresh();
}

void ShownHostList::hostsReplaced(HostSorter sorter, std::optional<Prepared> prepared) {
    // The keys and collated texts of a large list take longer than a frame to free.
    HostSorter previous = std::exchange(m_sorter, std::move(sorter));
    if (previous.size() > Disposal::worthAWorker) {
        Disposal::background().handOver(std::move(previous));
    }
    startAfresh();
    m_prepared = std::move(prepared);
}

void ShownHostList::hostsRemoved(const RemovedPositions& removed) {
    m_sorter.remove(removed);
    m_prepared.reset();
    m_rows.reset();
    removed.follow(m_pending);
    removed.eraseFrom(m_isPending);
    if (m_work != Work::refilter) { // else every host is tested again anyway
        removed.follow(m_shown);
    }
}

ShownHostList::Prepared ShownHostList::Prepared::of(const std::vector<Host>& hosts,
                                                    HostSorter& sorter, Rules rules) {
    Prepared prepared{std::move(rules), resolved(Localization::current()), {}};
    prepared.shown = prepared.rules.filter.select(hosts, prepared.rules.labels);
    sorter.sort(hosts, prepared.shown, prepared.rules.order);
    prepared.rows = Rows::of(hosts, prepared.shown);
    return prepared;
}

ShownHostList::Rows ShownHostList::Rows::of(const std::vector<Host>& hosts,
                                            const std::vector<std::size_t>& shown) {
    Rows rows{shown, std::vector<Uuid>(shown.size()), std::vector<int>(hosts.size(), -1)};
    for (std::size_t row = 0; row < shown.size(); ++row) {
        rows.ids[row] = hosts[shown[row]].id;
        rows.rowOfPosition[shown[row]] = static_cast<int>(row);
    }
    return rows;
}

void ShownHostList::startAfresh() {
    m_prepared.reset();
    m_rows.reset();
    m_shown.clear();
    m_pending.clear();
    m_isPending.clear();
    m_work = Work::refilter;
}

void ShownHostList::filterChanged() {
    m_work = Work::refilter;
}

void ShownHostList::orderChanged() {
    if (m_work == Work::none) {
        m_work = Work::resort;
    }
}

void ShownHostList::labelsChanged() {
    m_labelIndex.reset();
    filterChanged();
}

void ShownHostList::hostLabelChanged(const std::vector<std::size_t>& sharing, const Host& edited) {
    if (!m_labelIndex) {
        filterChanged();
        return;
    }
    m_labelIndex->followEdit(edited);
    m_prepared.reset(); // made with the labels before
    // The sort keys hold no label: only whether the host passes may change.
    for (const std::size_t position : sharing) {
        markPending(position);
    }
}

const LabelIndex& ShownHostList::labelIndex(const LabelTable& labels) {
    if (!m_labelIndex) {
        m_labelIndex.emplace(labels);
    }
    return *m_labelIndex;
}

void ShownHostList::markPending(std::size_t position) {
    m_prepared.reset(); // made without this host's change
    if (m_work == Work::refilter) {
        return; // every host is tested again anyway
    }
    if (position >= m_isPending.size()) {
        m_isPending.resize(position + 1);
    }
    if (!m_isPending[position]) {
        m_isPending[position] = true;
        m_pending.push_back(position);
    }
}

const std::vector<std::size_t>& ShownHostList::positions(const std::vector<Host>& hosts,
                                                         const HostFilter& filter,
                                                         const LabelTable& labels,
                                                         const SortOrder& order) {
    // Service names read differently, and texts collate differently, in another language.
    const AppLanguage language = resolved(Localization::current());
    if (language != m_language) {
        m_language = language;
        m_work = Work::refilter;
    }
    if (m_work == Work::refilter && takePrepared(filter, labels, order, language)) {
        m_work = Work::none;
        return m_shown;
    }
    if (m_work != Work::none || !m_pending.empty()) {
        m_rows.reset(); // of a list about to change
    }
    if (m_work == Work::refilter) {
        refilter(hosts, filter, labels, order);
    } else {
        placePending(hosts, filter, labels, order);
    }
    m_work = Work::none;
    return m_shown;
}

std::optional<ShownHostList::Rows> ShownHostList::takeRows() {
    return std::exchange(m_rows, std::nullopt);
}

bool ShownHostList::takePrepared(const HostFilter& filter, const LabelTable& labels,
                                 const SortOrder& order, AppLanguage language) {
    std::optional<Prepared> prepared = std::exchange(m_prepared, std::nullopt);
    if (!prepared || prepared->language != language || prepared->rules.filter != filter ||
        prepared->rules.labels != labels || prepared->rules.order != order) {
        return false;
    }
    m_shown = std::move(prepared->shown);
    m_rows = std::move(prepared->rows);
    return true;
}

void ShownHostList::refilter(const std::vector<Host>& hosts, const HostFilter& filter,
                             const LabelTable& labels, const SortOrder& order) {
    for (const std::size_t position : m_pending) {
        m_isPending[position] = false;
    }
    m_pending.clear();
    m_shown = filter.select(hosts, labelIndex(labels));
    m_sorter.sort(hosts, m_shown, order);
}

void ShownHostList::placePending(const std::vector<Host>& hosts, const HostFilter& filter,
                                 const LabelTable& labels, const SortOrder& order) {
    const bool resort = m_work == Work::resort;
    if (m_pending.empty()) {
        if (resort) {
            m_sorter.sort(hosts, m_shown, order);
        }
        return;
    }
    // A changed host may have left the list or moved in it: it is taken out and tested again.
    std::erase_if(m_shown, [this](std::size_t position) {
        return position < m_isPending.size() && m_isPending[position];
    });
    const HostFilter::Matcher passes(filter, labelIndex(labels));
    std::vector<std::size_t> added;
    for (const std::size_t position : m_pending) {
        m_isPending[position] = false;
        if (position < hosts.size() && passes(hosts[position])) {
            added.push_back(position);
        }
    }
    m_pending.clear();
    if (resort) {
        m_shown.insert(m_shown.end(), added.begin(), added.end());
        m_sorter.sort(hosts, m_shown, order);
    } else {
        m_sorter.insert(hosts, m_shown, std::move(added), order);
    }
}

} // namespace quarry
