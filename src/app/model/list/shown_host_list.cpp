#include "app/model/list/shown_host_list.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "app/model/labels/host_labels.h"
#include "app/model/list/removed_positions.h"
#include "app/platform/disposal.h"
#include "core/model/host.h"

namespace quarry {

namespace {

// Steps a worker takes between two looks at whether it is asked to stop.
constexpr std::size_t kStopCheck = 4096;

// `count` values made by `make` from their index, nothing once asked to stop: a million values'
// pages touched at once (a copy, a vector made whole) hold a worker asked to stop.
template <typename T, typename Make>
std::optional<std::vector<T>> madeStepByStep(std::size_t count, Make make,
                                             const std::stop_token& stop) {
    std::vector<T> made;
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kStopCheck == 0 && stop.stop_requested()) {
            return std::nullopt;
        }
        made.push_back(make(i));
    }
    return made;
}

// The hosts among `candidates` (every host when null) that `filter` shows, in their order; nothing
// once asked to stop.
std::optional<std::vector<std::size_t>> selected(const std::vector<Host>& hosts,
                                                 const std::vector<std::size_t>* candidates,
                                                 const HostFilter& filter, const LabelTable& labels,
                                                 const std::stop_token& stop) {
    const LabelIndex index(labels);
    const HostFilter::Matcher passes(filter, index);
    const std::size_t count = candidates ? candidates->size() : hosts.size();
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kStopCheck == 0 && stop.stop_requested()) {
            return std::nullopt;
        }
        const std::size_t position = candidates ? (*candidates)[i] : i;
        if (passes(hosts[position])) {
            kept.push_back(position);
        }
    }
    return kept;
}

} // namespace

struct ShownHostList::Preparation::Outcome {
    std::mutex mutex;
    std::optional<Prepared> prepared;
};

ShownHostList::ShownHostList() = default;

ShownHostList::~ShownHostList() {
    stopWorker();
}

ShownHostList::Following
ShownHostList::followRules(const std::vector<Host>& hosts, Rules rules,
                           std::function<void(std::uint64_t preparation)> done) {
    const AppLanguage language = resolved(Localization::current());
    if (hosts.size() < m_offThreadFrom) {
        dropPreparation();
        forgetInterrupted();
        return Following::atNextRead;
    }
    forgetInterrupted(false);
    // The list shown holds every host its rules show, unless some wait to be placed, it is to
    // be made afresh or it was made in another language; in the order it was made in unless a
    // new order waits.
    const bool holds =
        m_madeFor && m_pending.empty() && m_work != Work::refilter && language == m_language;
    const bool sameHosts = holds && m_madeFor->filter == rules.filter;
    const bool narrowed = holds && !sameHosts && rules.filter.isNarrowingOf(m_madeFor->filter);
    const bool inOrder = holds && m_work == Work::none && m_madeFor->order == rules.order;
    if (sameHosts && inOrder) {
        dropPreparation(false);
        return Following::alreadyShown;
    }
    dropPreparation(false);
    const std::uint64_t number = ++m_preparations;
    auto outcome = std::make_shared<Preparation::Outcome>();
    auto asked = std::make_shared<const Rules>(std::move(rules));
    m_preparation = Preparation{number,  language, sameHosts ? Work::resort : Work::refilter,
                                outcome, asked,    done};
    const std::vector<std::size_t>* candidates = sameHosts || narrowed ? &m_shown : nullptr;
    const bool filter = !sameHosts;
    // The worker before, asked to stop, ends first: one reads the hosts and keys at a time.
    m_worker = std::jthread([this, &hosts, candidates, filter, inOrder, number, language, asked,
                             outcome, done = std::move(done),
                             previous = std::move(m_worker)](std::stop_token stop) mutable {
        if (previous.joinable()) {
            previous.join();
        }
        Prepared prepared{*asked, language, {}, {}};
        if (filter) {
            auto kept =
                selected(hosts, candidates, prepared.rules.filter, prepared.rules.labels, stop);
            if (!kept) {
                return;
            }
            prepared.shown = std::move(*kept);
        } else {
            auto copied = madeStepByStep<std::size_t>(
                candidates->size(), [candidates](std::size_t i) { return (*candidates)[i]; }, stop);
            if (!copied) {
                return;
            }
            prepared.shown = std::move(*copied);
        }
        if (stop.stop_requested()) {
            return;
        }
        if ((!inOrder || !candidates) &&
            !m_sorter.sort(hosts, prepared.shown, prepared.rules.order, stop)) {
            return;
        }
        auto rows = Rows::of(hosts, prepared.shown, stop);
        if (!rows) {
            return;
        }
        prepared.rows = std::move(*rows);
        if (!filter) {
            prepared.rows.reorderOf = *candidates;
        }
        {
            const std::lock_guard lock(outcome->mutex);
            outcome->prepared = std::move(prepared);
        }
        done(number);
    });
    return Following::offThread;
}

bool ShownHostList::land(std::uint64_t preparation) {
    if (!m_preparation || m_preparation->number != preparation) {
        return false;
    }
    std::optional<Prepared> prepared;
    {
        const std::lock_guard lock(m_preparation->outcome->mutex);
        prepared = std::exchange(m_preparation->outcome->prepared, std::nullopt);
    }
    if (!prepared) {
        return false;
    }
    m_preparation.reset();
    // It ends as soon as it has said so.
    m_worker.join();
    // Made after every change of the hosts so far: none waits to be placed.
    for (const std::size_t position : m_pending) {
        m_isPending[position] = false;
    }
    m_pending.clear();
    m_prepared = std::move(prepared);
    m_work = Work::refilter;
    return true;
}

void ShownHostList::hostsChanging() {
    if (m_preparation && m_madeFor) {
        // The list shown follows the change under its own rules; the list asked for is asked
        // again at the next read, rather than made on this thread.
        m_interrupted = Interrupted{m_preparation->rules, std::move(m_preparation->done),
                                    m_preparation->fallBack};
        m_preparation.reset();
    }
    stopWorker();
}

void ShownHostList::dropPreparation(bool fallBack) {
    if (!m_preparation) {
        return;
    }
    m_worker.request_stop();
    const Work work = m_preparation->fallBack;
    m_preparation.reset();
    if (fallBack) {
        m_work = std::max(m_work, work);
    }
}

void ShownHostList::stopWorker() {
    dropPreparation();
    joinWorker();
}

void ShownHostList::joinWorker() {
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void ShownHostList::forgetInterrupted(bool fallBack) {
    if (const auto interrupted = std::exchange(m_interrupted, std::nullopt);
        interrupted && fallBack) {
        m_work = std::max(m_work, interrupted->fallBack);
    }
}

bool ShownHostList::resumeInterrupted(const std::vector<Host>& hosts, const LabelTable& labels) {
    Interrupted interrupted = *std::exchange(m_interrupted, std::nullopt);
    if (m_work != Work::none || !m_madeFor) {
        m_work = std::max(m_work, interrupted.fallBack);
        return false;
    }
    m_rows.reset(); // of a list about to change
    placePending(hosts, m_madeFor->filter, labels, m_madeFor->order);
    const Following following = followRules(hosts, *interrupted.rules, std::move(interrupted.done));
    if (following == Following::atNextRead) {
        m_work = std::max(m_work, interrupted.fallBack);
        return false;
    }
    return true;
}

void ShownHostList::hostAppended(std::size_t position, const Host& host) {
    stopWorker();
    m_sorter.assign(position, host);
    markPending(position);
}

void ShownHostList::hostUpdated(std::size_t position, const Host& host) {
    stopWorker();
    m_sorter.assign(position, host);
    markPending(position);
}

void ShownHostList::hostsReplaced(const std::vector<Host>& hosts) {
    stopWorker();
    m_sorter.assignAll(hosts);
    startAfresh();
}

void ShownHostList::hostsReplaced(HostSorter sorter, std::optional<Prepared> prepared) {
    stopWorker();
    // The keys and collated texts of a large list take longer than a frame to free.
    HostSorter previous = std::exchange(m_sorter, std::move(sorter));
    if (previous.size() > Disposal::worthAWorker) {
        Disposal::background().handOver(std::move(previous));
    }
    startAfresh();
    m_prepared = std::move(prepared);
}

void ShownHostList::hostsRemoved(const RemovedPositions& removed) {
    stopWorker();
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
    return *of(hosts, shown, {});
}

std::optional<ShownHostList::Rows> ShownHostList::Rows::of(const std::vector<Host>& hosts,
                                                           const std::vector<std::size_t>& shown,
                                                           const std::stop_token& stop) {
    auto positions = madeStepByStep<std::size_t>(
        shown.size(), [&](std::size_t row) { return shown[row]; }, stop);
    auto ids = positions
                   ? madeStepByStep<Uuid>(
                         shown.size(), [&](std::size_t row) { return hosts[shown[row]].id; }, stop)
                   : std::nullopt;
    auto rowOfPosition = ids ? madeStepByStep<int>(
                                   hosts.size(), [](std::size_t) { return -1; }, stop)
                             : std::nullopt;
    if (!rowOfPosition) {
        return std::nullopt;
    }
    for (std::size_t row = 0; row < shown.size(); ++row) {
        (*rowOfPosition)[shown[row]] = static_cast<int>(row);
    }
    return Rows{std::move(*positions), std::move(*ids), std::move(*rowOfPosition), std::nullopt};
}

void ShownHostList::startAfresh() {
    m_interrupted.reset();
    m_madeFor.reset();
    m_prepared.reset();
    m_rows.reset();
    m_shown.clear();
    m_pending.clear();
    m_isPending.clear();
    m_work = Work::refilter;
}

void ShownHostList::filterChanged() {
    dropPreparation();
    forgetInterrupted();
    m_work = Work::refilter;
}

void ShownHostList::orderChanged() {
    dropPreparation();
    forgetInterrupted();
    if (m_work == Work::none) {
        m_work = Work::resort;
    }
}

void ShownHostList::labelsChanged() {
    m_labelIndex.reset();
    filterChanged();
}

void ShownHostList::hostLabelChanged(const std::vector<std::size_t>& sharing, const Host& edited) {
    dropPreparation();
    forgetInterrupted();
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
    if (m_interrupted) {
        resumeInterrupted(hosts, labels);
    }
    if (m_preparation) {
        if (m_work == Work::none && m_pending.empty()) {
            return m_shown; // as it was, until the list being made lands
        }
        dropPreparation();
    }
    if (m_work == Work::refilter && takePrepared(filter, labels, order, language)) {
        m_work = Work::none;
        m_madeFor = MadeFor{filter, order};
        return m_shown;
    }
    if (m_work == Work::none && m_pending.empty()) {
        return m_shown;
    }
    stopWorker();   // it may still read what changes below
    m_rows.reset(); // of a list about to change
    if (m_work == Work::refilter) {
        refilter(hosts, filter, labels, order);
    } else {
        placePending(hosts, filter, labels, order);
    }
    m_work = Work::none;
    m_madeFor = MadeFor{filter, order};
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
