#pragma once

#include "core/model/host.h"
#include "core/report/host_change.h"
#include "core/report/scan_snapshot.h"
#include "core/report/snapshot_diff.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarry {

// Where a comparison of the listed hosts with a baseline stands, kept so that a change of a few
// hosts updates the comparison without comparing every host again: the anchor of each listed
// host that answers, how many answering hosts hold each anchor, and the baseline's answering
// record under each anchor. An anchor is held in 64 bits, a MAC or an IPv4 address in their
// canonical texts; a host anchored by any other text cannot be followed, nor can an anchor two
// answering hosts share (which of them counts depends on the whole list): following either
// fails, and the comparison is then worked out whole again.
class ComparisonIndex {
public:
    using Key = std::uint64_t;

    // The baseline's side, shared by the indexes of one baseline; it keeps the document alive.
    struct Baseline {
        std::shared_ptr<const ScanSnapshot> snapshot;
        std::unordered_map<Key, const Host*> records;
        // Whether an answering record is anchored by another text, which `records` leaves out.
        bool oddAnchors = false;
    };
    // What a comparison becomes: each anchor's entry, none where there is no change.
    using Patch = std::vector<std::pair<std::string, std::optional<HostChange>>>;

    static std::shared_ptr<const Baseline> baselineOf(std::shared_ptr<const ScanSnapshot> snapshot);
    // Of these hosts, in list order, against that baseline. Made off the main thread.
    static ComparisonIndex build(const std::vector<Host>& hosts,
                                 std::shared_ptr<const Baseline> baseline);

    const std::shared_ptr<const Baseline>& baseline() const { return m_baseline; }

    // The comparison of the hosts this index was made of, worked out from its keys as
    // SnapshotDiff::compute finds it, without a table of every anchor's text on either side;
    // nothing when an answering host or record has an anchor of another text.
    std::optional<SnapshotDiff> wholeDiff(const std::vector<Host>& hosts) const;

    // Follows the hosts at these positions of `hosts`, each changed or appended since the index
    // last saw them, and the hosts removed before (removing()): the entries to set, or nothing
    // when they cannot be followed (the index is then of no further use).
    std::optional<Patch> follow(const std::vector<Host>& hosts, std::vector<std::size_t> changed);
    // The hosts at these ascending positions of `hosts` are about to be removed from it; their
    // entries come with the next follow(). False when they cannot be followed.
    bool removing(const std::vector<Host>& hosts, const std::vector<std::size_t>& positions);

    // The host's anchor in 64 bits: nothing for a host that does not answer, `odd` for one
    // anchored by another text.
    static std::optional<Key> keyOf(const Host& host);
    static constexpr Key odd = Key{1} << 63;

private:
    void counted(Key key, int sign);

    std::shared_ptr<const Baseline> m_baseline;
    // By list position: the answering host's anchor, or 0.
    std::vector<Key> m_keys;
    std::unordered_map<Key, int> m_counts;
    // Anchors whose entries the next follow() works out again.
    std::unordered_set<Key> m_touched;
};

} // namespace quarry
