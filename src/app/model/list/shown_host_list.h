#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/model/labels/label_index.h"
#include "app/model/list/host_filter.h"
#include "app/model/list/host_sort_order.h"
#include "core/model/localization.h"
#include "core/model/mac_address.h"
#include "core/model/uuid.h"

namespace quarry {

struct Host;
class RemovedPositions;

// The device list's hosts (positions into the host list, filtered and in order), kept between
// reads and brought up to date at the next read by the least work each change needs, so the
// table, the status bar and the sheets share one result per change:
// - appended or changed hosts are tested alone and put in their place in the sorted list;
// - removed hosts are taken out of it, the others keeping their place;
// - a new order sorts the shown hosts again without filtering them;
// - a new filter, search or label table filters every host again;
// - one host's label edited in place tests again only the hosts it concerns, its index of the
//   labels following the edit;
// - a replaced host list, or a change of language, starts afresh.
// The owner reports every change; a read gives what HostFilter::select followed by
// HostSorter::sort would give. Main thread only.
//
// A large list takes longer than a frame to filter and sort: when the user changes a rule
// (followRules), its list is made on a worker, from the list shown when the rules only narrow it
// (a search that grows) or only reorder it, and reads give the list as it was until it lands
// (land). A later change of the rules supersedes it; a change of the labels or the language
// drops it, and the next read makes the list here, as before. The worker reads the hosts and the
// keys: the owner calls hostsChanging() before it changes the host list in any way, which stops
// the worker; the list shown follows the change under the rules it was made for, and the next
// read asks the worker again for the list of the new rules.
class ShownHostList {
public:
    ShownHostList();
    ~ShownHostList();
    ShownHostList(const ShownHostList&) = delete;
    ShownHostList& operator=(const ShownHostList&) = delete;

    // What the list follows besides the hosts.
    struct Rules {
        HostFilter filter;
        LabelTable labels;
        SortOrder order;
        friend bool operator==(const Rules&, const Rules&) = default;
    };
    // The shown list as a view of its rows keeps it: each row's position and host id, and each
    // position's row (-1 when hidden). Reading a million rows' hosts for their ids takes longer
    // than a frame: these are made with a list made beforehand, and a view takes them whole.
    struct Rows {
        std::vector<std::size_t> positions;
        std::vector<Uuid> ids;
        std::vector<int> rowOfPosition;
        // When these rows are a list in a new order and nothing else: that list. A view that
        // shows it as it is takes them without looking for rows gone or come.
        std::optional<std::vector<std::size_t>> reorderOf;

        static Rows of(const std::vector<Host>& hosts, const std::vector<std::size_t>& shown);
        // The same on a worker: nothing once `stop` asks it to stop.
        static std::optional<Rows> of(const std::vector<Host>& hosts,
                                      const std::vector<std::size_t>& shown,
                                      const std::stop_token& stop);
    };
    // The list of a new host list made beforehand, off the main thread: the hosts that `rules`
    // show, in their order, in `language`, and its rows. A list of a /16 takes longer than a
    // frame to make.
    struct Prepared {
        Rules rules;
        AppLanguage language = AppLanguage::system;
        std::vector<std::size_t> shown;
        Rows rows;

        // With `sorter` holding the keys of `hosts`.
        static Prepared of(const std::vector<Host>& hosts, HostSorter& sorter, Rules rules);
    };

    // Lists of at least this many hosts are made off the main thread when the rules change.
    static constexpr std::size_t kOffThreadFrom = 16'384;
    void setOffThreadFrom(std::size_t hosts) { m_offThreadFrom = hosts; }

    // How the list follows new rules.
    enum class Following {
        atNextRead,   // at the next read, as filterChanged() or orderChanged() say
        offThread,    // on a worker: `done` gets the preparation's number, for land()
        alreadyShown, // the list shown is already theirs
    };
    // The user changed the rules to `rules`: a large list is made again on a worker, which
    // calls `done` from its own thread once the list is made. Otherwise nothing is done: the
    // caller says what changed (filterChanged(), orderChanged()).
    Following followRules(const std::vector<Host>& hosts, Rules rules,
                          std::function<void(std::uint64_t preparation)> done);
    // On the main thread, after `done`: takes the list made on the worker, if it is the latest
    // and still holds, for the next read. False when it was superseded or dropped since.
    bool land(std::uint64_t preparation);
    // Whether a list is being made on a worker: reads give the list as it was meanwhile.
    bool isPreparing() const { return m_preparation.has_value() || m_interrupted.has_value(); }
    // The host list is about to change: the worker stops reading it first.
    void hostsChanging();

    void hostAppended(std::size_t position, const Host& host);
    void hostUpdated(std::size_t position, const Host& host);
    // A new host list, its keys made by this list's sorter, which keeps the texts it has
    // collated before.
    void hostsReplaced(const std::vector<Host>& hosts);
    // A new host list, whose keys are assigned to `sorter` (HostSorter::assignAll), e.g. off
    // the main thread. Its list made beforehand, if any, is taken as it is at the next read if
    // nothing changed since it was made: neither a host nor the rules nor the language.
    void hostsReplaced(HostSorter sorter, std::optional<Prepared> prepared = std::nullopt);
    // Hosts taken out of the list: the shown list keeps its order without them.
    void hostsRemoved(const RemovedPositions& removed);
    void filterChanged();
    void orderChanged();
    // The label table was replaced or changed in more than one host's label.
    void labelsChanged();
    // The table read at the next read was edited in place by HostLabels::set for `edited`
    // alone, and nothing else of it changed; `sharing` are the positions of the hosts whose
    // label it may change (HostLabels::sharingLabel).
    void hostLabelChanged(const std::vector<std::size_t>& sharing, const Host& edited);

    const std::vector<std::size_t>& positions(const std::vector<Host>& hosts,
                                              const HostFilter& filter, const LabelTable& labels,
                                              const SortOrder& order);
    // The rows of the list made beforehand, once, if the last read gave that list and nothing
    // changed since.
    std::optional<Rows> takeRows();

private:
    enum class Work {
        none,     // only the pending hosts, if any
        resort,   // the same hosts in a new order
        refilter, // everything again
    };

    // What the list shown was made for: the filter and the order of the last read that made it.
    struct MadeFor {
        HostFilter filter;
        SortOrder order;
    };
    // A list being made on the worker.
    struct Preparation {
        std::uint64_t number = 0;
        AppLanguage language = AppLanguage::system;
        // What the next read does if it is dropped.
        Work fallBack = Work::refilter;
        // Where the worker leaves the list it made.
        struct Outcome;
        std::shared_ptr<Outcome> outcome;
        // What it was asked, to be asked again after a change of the hosts.
        std::shared_ptr<const Rules> rules;
        std::function<void(std::uint64_t)> done;
    };
    // A list being made that a change of the hosts stopped: the next read asks for it again.
    struct Interrupted {
        std::shared_ptr<const Rules> rules;
        std::function<void(std::uint64_t)> done;
        Work fallBack = Work::refilter;
    };

    // Drops the list being made, if any; the next read makes the list, unless `fallBack` is
    // false (the list shown holds already). The worker may still be ending.
    void dropPreparation(bool fallBack = true);
    // Drops the list being made and waits for the worker to end: what it reads may change.
    void stopWorker();
    void joinWorker();
    // Forgets an interrupted list, which new rules or labels supersede; unless `fallBack` is
    // false, the next read makes the list.
    void forgetInterrupted(bool fallBack = true);
    // Asks the worker again for the interrupted list, once the list shown has followed the
    // change under its own rules. False when the list is to be made here instead.
    bool resumeInterrupted(const std::vector<Host>& hosts, const LabelTable& labels);
    void startAfresh();
    // Takes the list made beforehand if it was made for these rules and language.
    bool takePrepared(const HostFilter& filter, const LabelTable& labels, const SortOrder& order,
                      AppLanguage language);
    void markPending(std::size_t position);
    void refilter(const std::vector<Host>& hosts, const HostFilter& filter,
                  const LabelTable& labels, const SortOrder& order);
    void placePending(const std::vector<Host>& hosts, const HostFilter& filter,
                      const LabelTable& labels, const SortOrder& order);
    const LabelIndex& labelIndex(const LabelTable& labels);

    HostSorter m_sorter;
    std::vector<std::size_t> m_shown;
    Work m_work = Work::refilter;
    AppLanguage m_language = AppLanguage::system;
    std::optional<Prepared> m_prepared;
    // The rows of the list made beforehand while m_shown is that list and no view took them.
    std::optional<Rows> m_rows;
    // The labels' index, kept from read to read: building it anew is most of a refilter's
    // cost with tens of thousands of labels. It borrows the table read.
    std::optional<LabelIndex> m_labelIndex;
    // Hosts appended or changed since the last read, each once.
    std::vector<std::size_t> m_pending;
    std::vector<bool> m_isPending;
    std::optional<MadeFor> m_madeFor;
    std::size_t m_offThreadFrom = kOffThreadFrom;
    std::uint64_t m_preparations = 0;
    std::optional<Preparation> m_preparation;
    std::optional<Interrupted> m_interrupted;
    // Last: it reads the members above, and ends before they go.
    std::jthread m_worker;
};

} // namespace quarry
