#include "app/model/list/host_sort_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/model/list/removed_positions.h"
#include "app/model/list/stoppable_sort.h"
#include "app/model/text/mac_text_order.h"
#include "app/model/text/text_collation.h"
#include "core/model/host.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using TextId = std::uint32_t;
constexpr TextId kNoText = std::numeric_limits<TextId>::max();

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

struct SortKeyLess {
    bool operator()(const QCollatorSortKey& a, const QCollatorSortKey& b) const {
        return a.compare(b) < 0;
    }
};

// The distinct texts of one field in their collated order. Each text is collated once, when it
// is first added, into an ordered tree, so ranking every text again after new ones arrived is
// one walk of the tree, not a sort. Texts the collation finds equal ("Host2", "host2") share a
// node, hence a rank. MACs in the usual written form are ordered by their MacTextOrder key
// without the collator, as long as every MAC of the field has one.
class TextOrder {
public:
    explicit TextOrder(bool macTexts) : m_macTexts(macTexts) {}

    void clear(const QCollator* collator) {
        m_collator = collator;
        m_ids.clear();
        m_entries.clear();
        m_collated.clear();
        m_byMacKey.clear();
        m_ranks.clear();
        m_allByMacKey = m_macTexts;
        m_ranked = true;
    }

    std::size_t size() const { return m_entries.size(); }

    TextId add(std::string_view text) {
        const auto found = m_ids.find(text);
        if (found != m_ids.end()) {
            return found->second;
        }
        const auto id = static_cast<TextId>(m_entries.size());
        std::string stored(text);
        Entry entry;
        if (m_allByMacKey) {
            if (const auto key = MacTextOrder::key(text)) {
                entry.node = m_byMacKey.try_emplace(*key, 0).first;
            } else {
                collateEveryMac();
            }
        }
        if (!m_allByMacKey) {
            entry.collated = m_collated.try_emplace(collationKey(stored), 0).first;
        }
        m_entries.push_back(entry);
        m_ids.emplace(std::move(stored), id);
        m_ranked = false;
        return id;
    }

    // Current after rank().
    std::uint64_t rank(TextId id) const { return m_ranks[id]; }

    // Makes every rank current: one walk of the tree, then each text's rank in one array, so a
    // sort reads ranks in a row rather than from nodes all over the heap.
    void rank() {
        if (m_ranked) {
            return;
        }
        std::uint64_t next = 0;
        if (m_allByMacKey) {
            for (auto& [key, rank] : m_byMacKey) {
                rank = next++;
            }
        } else {
            for (auto& [key, rank] : m_collated) {
                rank = next++;
            }
        }
        m_ranks.resize(m_entries.size());
        for (std::size_t id = 0; id < m_entries.size(); ++id) {
            m_ranks[id] = static_cast<std::uint32_t>(
                m_allByMacKey ? m_entries[id].node->second : m_entries[id].collated->second);
        }
        m_ranked = true;
    }

private:
    using Collated = std::map<QCollatorSortKey, std::uint64_t, SortKeyLess>;
    using ByMacKey = std::map<MacTextOrder::Key, std::uint64_t>;
    struct Entry {
        ByMacKey::iterator node;
        Collated::iterator collated;
    };

    QCollatorSortKey collationKey(std::string_view text) const {
        return m_collator->sortKey(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }

    // A MAC without a key of its own arrived: from now on every MAC of the field is collated.
    void collateEveryMac() {
        m_allByMacKey = false;
        for (const auto& [text, id] : m_ids) {
            m_entries[id].collated = m_collated.try_emplace(collationKey(text), 0).first;
        }
        m_byMacKey.clear();
    }

    bool m_macTexts;
    bool m_allByMacKey = false;
    bool m_ranked = true;
    const QCollator* m_collator = nullptr;
    std::unordered_map<std::string, TextId, TextHash, std::equal_to<>> m_ids;
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_ranks; // by TextId
    Collated m_collated;
    ByMacKey m_byMacKey;
};

// The bits of a double as an integer of the same order.
std::uint64_t orderedBits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return bits & (std::uint64_t(1) << 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

constexpr std::uint64_t kMissing = std::numeric_limits<std::uint64_t>::max();

// Rows a worker's sort goes through between two looks at whether it is asked to stop.
constexpr std::size_t kStopCheck = std::size_t(1) << 14;

// The bits each column of `columns` ordinals (the position last) spreads over, when they fit
// beside each other in 64 bits, as they do for a sort by name, vendor or address over a few
// subnets: then one comparison of two numbers takes the place of a comparison of rows.
struct Packing {
    std::vector<std::uint64_t> lowest;
    std::vector<int> widths;
};

std::optional<Packing> packing(std::span<const std::uint64_t> ordinals, std::size_t columns) {
    const std::size_t rows = ordinals.size() / columns;
    Packing packing{std::vector<std::uint64_t>(columns, kMissing), std::vector<int>(columns)};
    std::vector<std::uint64_t> highest(columns, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            const std::uint64_t value = ordinals[row * columns + column];
            packing.lowest[column] = std::min(packing.lowest[column], value);
            highest[column] = std::max(highest[column], value);
        }
    }
    int total = 0;
    for (std::size_t column = 0; column < columns; ++column) {
        packing.widths[column] = std::bit_width(highest[column] - packing.lowest[column]);
        total += packing.widths[column];
    }
    if (total > 64) {
        return std::nullopt;
    }
    return packing;
}

// Sorts `positions` by their rows of ordinals packed into one number each. False when asked to
// stop.
bool sortPacked(std::span<const std::uint64_t> ordinals, const Packing& packing,
                std::vector<std::size_t>& positions, const std::stop_token& stop) {
    const std::size_t rows = positions.size();
    const std::size_t columns = packing.widths.size();
    const auto keys = std::make_unique_for_overwrite<std::uint64_t[]>(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        if (row % kStopCheck == 0 && stop.stop_requested()) {
            return false;
        }
        std::uint64_t key = 0;
        for (std::size_t column = 0; column < columns; ++column) {
            const std::uint64_t value = ordinals[row * columns + column] - packing.lowest[column];
            // A shift by the whole width is undefined; a 64-bit column is the only one.
            const int width = packing.widths[column];
            key = width == 64 ? value : (key << width) | value;
        }
        keys[row] = key;
    }
    if (!stoppableSort(std::span(keys.get(), rows), std::less<>(), stop)) {
        return false;
    }
    // The position is the last column: the key's lowest bits.
    const int positionWidth = packing.widths[columns - 1];
    const std::uint64_t mask =
        positionWidth == 64 ? kMissing : (std::uint64_t(1) << positionWidth) - 1;
    for (std::size_t row = 0; row < rows; ++row) {
        positions[row] = static_cast<std::size_t>((keys[row] & mask) + packing.lowest[columns - 1]);
    }
    return true;
}

bool isText(SortKey key) {
    return key == SortKey::name || key == SortKey::vendor || key == SortKey::mac;
}

} // namespace

// Every host's keys, by position in the host list, and the texts they refer to.
class HostSorter::Keys {
public:
    // Past this many texts in one field beyond the hosts' own, the tables start again, so
    // memory stays bounded while names keep changing.
    static constexpr std::size_t kSpareTexts = 65'536;

    struct Row {
        std::uint32_t ip = 0;
        TextId name = kNoText;
        TextId vendor = kNoText;
        TextId mac = kNoText;
    };

    Keys() { clearTexts(); }

    // Keys made in another language, or for another list, are made again.
    void prepare(const std::vector<Host>& hosts) {
        if (!m_complete || m_language != resolved(Localization::current()) ||
            m_rows.size() != hosts.size()) {
            assignAll(hosts);
        }
    }

    void assign(std::size_t position, const Host& host) {
        if (m_language != resolved(Localization::current())) {
            // The other rows are made again, in the new language, at the next sort.
            clearTexts();
            m_rows.clear();
            m_complete = false;
        }
        if (position >= m_rows.size()) {
            m_rows.resize(position + 1);
        }
        Row& row = m_rows[position];
        row.ip = host.ipNumeric();
        const auto name = host.displayName();
        row.name = name ? m_fields[0].add(*name) : kNoText;
        row.vendor = host.vendor ? m_fields[1].add(*host.vendor) : kNoText;
        row.mac = host.mac ? m_fields[2].add(*host.mac) : kNoText;
    }

    void assignAll(const std::vector<Host>& hosts) {
        const std::size_t bound = hosts.size() + kSpareTexts;
        if (m_language != resolved(Localization::current()) ||
            std::any_of(m_fields.begin(), m_fields.end(),
                        [bound](const TextOrder& f) { return f.size() > bound; })) {
            clearTexts();
        }
        m_rows.assign(hosts.size(), Row{});
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            assign(i, hosts[i]);
        }
        m_rows.resize(hosts.size());
        m_complete = true;
    }

    std::size_t size() const {
        std::size_t texts = 0;
        for (const auto& field : m_fields) {
            texts += field.size();
        }
        return m_rows.size() + texts;
    }

    // Their texts stay in the tables until the rows are next made whole.
    void remove(const RemovedPositions& removed) { removed.eraseFrom(m_rows); }

    // Makes the ranks of every text field current.
    void rankAll() {
        for (auto& texts : m_fields) {
            texts.rank();
        }
    }

    // Makes the ranks of the fields of `order` current.
    void rank(const SortOrder& order) {
        for (const auto& comparator : order) {
            if (isText(comparator.key)) {
                field(comparator.key).rank();
            }
        }
    }

    // The comparator's place of the host at `position`, smallest first: a number's own order,
    // or its text's rank. A missing value is the greatest, so it comes last going forward;
    // reversing a comparator reverses the ordinals, which puts it first.
    std::uint64_t ordinal(const std::vector<Host>& hosts, std::size_t position,
                          const SortComparator& comparator) const {
        const std::uint64_t value = forwardOrdinal(hosts, position, comparator.key);
        return comparator.forward ? value : kMissing - value;
    }

private:
    std::uint64_t forwardOrdinal(const std::vector<Host>& hosts, std::size_t position,
                                 SortKey key) const {
        const Row& row = m_rows[position];
        switch (key) {
        case SortKey::ip:
            return row.ip;
        case SortKey::ports:
            return orderedBits(double(hosts[position].openPorts.size()));
        case SortKey::latency: {
            // A NaN would break the ordering the sort relies on: it counts as not measured.
            const auto& rtt = hosts[position].rttMs;
            if (rtt && !std::isnan(*rtt)) {
                return orderedBits(*rtt + 0.0); // -0 and +0 are one value
            }
            return kMissing;
        }
        case SortKey::name:
            return textOrdinal(m_fields[0], row.name);
        case SortKey::vendor:
            return textOrdinal(m_fields[1], row.vendor);
        case SortKey::mac:
            return textOrdinal(m_fields[2], row.mac);
        }
        return kMissing;
    }

    static std::uint64_t textOrdinal(const TextOrder& texts, TextId id) {
        return id == kNoText ? kMissing : texts.rank(id);
    }

    TextOrder& field(SortKey key) {
        return m_fields[key == SortKey::name ? 0 : key == SortKey::vendor ? 1 : 2];
    }

    void clearTexts() {
        m_language = resolved(Localization::current());
        m_collator = TextCollation::naturalOrder();
        for (auto& texts : m_fields) {
            texts.clear(&*m_collator);
        }
    }

    AppLanguage m_language = AppLanguage::system;
    std::optional<QCollator> m_collator;
    std::array<TextOrder, 3> m_fields{TextOrder(false), TextOrder(false), TextOrder(true)};
    std::vector<Row> m_rows;
    // False while some rows lack keys in the current language.
    bool m_complete = true;
};

namespace {

constexpr std::size_t kFewInserted = 16;

} // namespace

SortOrder defaultSortOrder() {
    return {{SortKey::ip, true}};
}

HostSorter::HostSorter() : m_keys(std::make_unique<Keys>()) {}
HostSorter::~HostSorter() = default;
HostSorter::HostSorter(HostSorter&&) noexcept = default;
HostSorter& HostSorter::operator=(HostSorter&&) noexcept = default;

void HostSorter::assign(std::size_t position, const Host& host) {
    m_keys->assign(position, host);
}

void HostSorter::remove(const RemovedPositions& removed) {
    m_keys->remove(removed);
}

void HostSorter::assignAll(const std::vector<Host>& hosts) {
    m_keys->assignAll(hosts);
    // Every rank now, so that a list replaced as a whole (a document read on a worker) is
    // first sorted by reading ranks.
    m_keys->rankAll();
}

bool HostSorter::sort(const std::vector<Host>& hosts, std::vector<std::size_t>& positions,
                      const SortOrder& order, const std::stop_token& stop) {
    if (positions.size() < 2) {
        return true;
    }
    m_keys->prepare(hosts);
    m_keys->rank(order);
    // One row of ordinals per host, the position last, read in one go by the comparisons. Left
    // unset until written: a million rows' pages touched at once hold a worker asked to stop.
    const std::size_t rows = positions.size();
    const std::size_t columns = order.size() + 1;
    const auto ordinals = std::make_unique_for_overwrite<std::uint64_t[]>(rows * columns);
    for (std::size_t row = 0; row < rows; ++row) {
        if (row % kStopCheck == 0 && stop.stop_requested()) {
            return false;
        }
        std::uint64_t* out = &ordinals[row * columns];
        for (std::size_t column = 0; column < order.size(); ++column) {
            out[column] = m_keys->ordinal(hosts, positions[row], order[column]);
        }
        out[order.size()] = positions[row];
    }
    const std::span<const std::uint64_t> written(ordinals.get(), rows * columns);
    if (const auto packed = packing(written, columns)) {
        return sortPacked(written, *packed, positions, stop);
    }
    std::vector<std::uint32_t> sortedRows(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        sortedRows[row] = static_cast<std::uint32_t>(row);
    }
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t* left = &ordinals[a * columns];
        const std::uint64_t* right = &ordinals[b * columns];
        return std::lexicographical_compare(left, left + columns, right, right + columns);
    };
    if (!stoppableSort(std::span(sortedRows), less, stop)) {
        return false;
    }
    std::vector<std::size_t> sorted;
    sorted.reserve(rows);
    for (const std::uint32_t row : sortedRows) {
        sorted.push_back(positions[row]);
    }
    positions = std::move(sorted);
    return true;
}

std::size_t HostSorter::size() const {
    return m_keys->size();
}

void HostSorter::insert(const std::vector<Host>& hosts, std::vector<std::size_t>& sorted,
                        std::vector<std::size_t> added, const SortOrder& order) {
    if (added.empty()) {
        return;
    }
    m_keys->prepare(hosts);
    m_keys->rank(order);
    sort(hosts, added, order);
    const auto less = [&](std::size_t a, std::size_t b) {
        for (const auto& comparator : order) {
            const auto left = m_keys->ordinal(hosts, a, comparator);
            const auto right = m_keys->ordinal(hosts, b, comparator);
            if (left != right) {
                return left < right;
            }
        }
        return a < b;
    };
    // A few hosts (one refreshed) go into place: moving the later positions costs less than
    // writing a merged list of a million.
    if (added.size() <= kFewInserted) {
        for (const std::size_t position : added) {
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), position, less), position);
        }
        return;
    }
    std::vector<std::size_t> merged;
    merged.reserve(sorted.size() + added.size());
    auto from = sorted.begin();
    for (const std::size_t position : added) {
        const auto at = std::upper_bound(from, sorted.end(), position, less);
        merged.insert(merged.end(), from, at);
        merged.push_back(position);
        from = at;
    }
    merged.insert(merged.end(), from, sorted.end());
    sorted = std::move(merged);
}

} // namespace quarry
