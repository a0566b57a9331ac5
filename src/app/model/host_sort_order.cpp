#include "app/model/host_sort_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/model/mac_text_order.h"
#include "app/model/text_collation.h"
#include "core/model/host.h"
#include "core/model/localization.h"

namespace quarry {

// The collated order of the texts of the three text fields, one table per field: each text's
// collation key and its rank among all the texts of that field seen so far. Ranks stay valid
// while no new text arrives, so a list that only narrows (a search keystroke) is ranked by
// look-ups alone; a new text re-ranks its field once.
class HostSorter::CollationKeys {
public:
    // Past this many texts in one field the table starts again, so memory stays bounded.
    static constexpr std::size_t maxEntriesPerField = 4 * 65'536;

    struct Entry {
        // MACs in the usual form are ordered by their MacTextOrder key, without the collator,
        // as long as every MAC of the field has one.
        std::optional<MacTextOrder::Key> macKey;
        std::optional<QCollatorSortKey> key;
        std::uint64_t rank = 0;
    };

    // Call before a sort: drops everything made in another language.
    void prepare() {
        const AppLanguage language = resolved(Localization::current());
        if (!m_collator || language != m_language) {
            for (auto& field : m_fields) {
                field = {};
            }
            m_collator = TextCollation::naturalOrder();
            m_language = language;
        }
        for (auto& field : m_fields) {
            if (field.entries.size() > maxEntriesPerField) {
                field = {};
            }
        }
    }

    const Entry& entry(SortField field, std::string_view text) {
        Field& table = m_fields[index(field)];
        auto it = table.entries.find(text);
        if (it == table.entries.end()) {
            Entry made;
            if (field == SortField::mac) {
                made.macKey = MacTextOrder::key(text);
            }
            if (!made.macKey) {
                made.key = collationKey(text);
                ++table.collatedOnly;
            }
            it = table.entries.emplace(std::string(text), std::move(made)).first;
            table.ranked = false;
        }
        return it->second;
    }

    // The entry of the host's text in that field; nothing when the host lacks it.
    const Entry* entryOf(SortField field, const Host& host) {
        if (field == SortField::name) {
            const auto name = host.displayName();
            return name ? &entry(field, *name) : nullptr;
        }
        const auto& text = field == SortField::vendor ? host.vendor : host.mac;
        return text ? &entry(field, *text) : nullptr;
    }

    // Makes every rank of the field current; texts the collation finds equal ("Host2",
    // "host2") share a rank.
    void rank(SortField field) {
        Field& table = m_fields[index(field)];
        if (table.ranked) {
            return;
        }
        std::vector<Entry*> entries;
        entries.reserve(table.entries.size());
        for (auto& [text, entry] : table.entries) {
            if (table.collatedOnly > 0 && !entry.key) {
                entry.key = collationKey(text);
            }
            entries.push_back(&entry);
        }
        const bool byMacKey = table.collatedOnly == 0;
        const auto compare = [byMacKey](const Entry* a, const Entry* b) {
            if (byMacKey) {
                return *a->macKey < *b->macKey ? -1 : (*b->macKey < *a->macKey ? 1 : 0);
            }
            return a->key->compare(*b->key);
        };
        std::sort(entries.begin(), entries.end(),
                  [&compare](const Entry* a, const Entry* b) { return compare(a, b) < 0; });
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool same = i > 0 && compare(entries[i - 1], entries[i]) == 0;
            entries[i]->rank = i == 0 ? 0 : entries[i - 1]->rank + (same ? 0 : 1);
        }
        table.ranked = true;
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct Field {
        std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> entries;
        // Entries without a MAC key.
        std::size_t collatedOnly = 0;
        bool ranked = true;
    };

    QCollatorSortKey collationKey(std::string_view text) const {
        return m_collator->sortKey(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }

    static std::size_t index(SortField field) {
        return field == SortField::name ? 0 : field == SortField::vendor ? 1 : 2;
    }

    std::optional<QCollator> m_collator;
    AppLanguage m_language = AppLanguage::system;
    std::array<Field, 3> m_fields;
};

namespace {

bool isText(SortField field) {
    return field == SortField::name || field == SortField::vendor || field == SortField::mac;
}

std::optional<double> numberOf(SortField field, const Host& host) {
    switch (field) {
    case SortField::ipNumeric:
        return double(host.ipNumeric());
    case SortField::openPortCount:
        return double(host.openPorts.size());
    case SortField::latency:
        // A NaN would break the ordering the sort relies on: it counts as not measured.
        if (host.rttMs && !std::isnan(*host.rttMs)) {
            return *host.rttMs + 0.0; // -0 and +0 are one value
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The bits of a double as an integer of the same order.
std::uint64_t orderedBits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return bits & (std::uint64_t(1) << 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

constexpr std::uint64_t kMissing = std::numeric_limits<std::uint64_t>::max();

// Every comparator becomes one unsigned ordinal per row, smallest first: a number's own order,
// or a text's rank among the distinct texts of the rows. A missing value is the greatest
// ordinal, so it comes last going forward; reversing a column reverses the ordinals, which
// puts it first. Equal ordinals are equal hosts under that comparator.
class OrdinalTable {
public:
    OrdinalTable(std::size_t rows, std::size_t columns)
        : m_columns(columns), m_ordinals(rows * columns, kMissing) {}

    void set(std::size_t row, std::size_t column, std::uint64_t ordinal) {
        m_ordinals[row * m_columns + column] = ordinal;
    }
    void reverse(std::size_t column) {
        for (std::size_t at = column; at < m_ordinals.size(); at += m_columns) {
            m_ordinals[at] = kMissing - m_ordinals[at];
        }
    }
    bool less(std::size_t a, std::size_t b) const {
        const std::uint64_t* left = &m_ordinals[a * m_columns];
        const std::uint64_t* right = &m_ordinals[b * m_columns];
        for (std::size_t column = 0; column < m_columns; ++column) {
            if (left[column] != right[column]) {
                return left[column] < right[column];
            }
        }
        return false;
    }

private:
    std::size_t m_columns;
    std::vector<std::uint64_t> m_ordinals;
};

} // namespace

SortOrder defaultSortOrder() {
    return {{SortField::ipNumeric, true}};
}

HostSorter::HostSorter() : m_keys(std::make_unique<CollationKeys>()) {}
HostSorter::~HostSorter() = default;
HostSorter::HostSorter(HostSorter&&) noexcept = default;
HostSorter& HostSorter::operator=(HostSorter&&) noexcept = default;

void HostSorter::sort(const std::vector<Host>& hosts, std::vector<std::size_t>& positions,
                      const SortOrder& order) {
    if (order.empty() || positions.size() < 2) {
        return;
    }
    m_keys->prepare();
    const std::size_t rows = positions.size();
    OrdinalTable table(rows, order.size());
    std::vector<const CollationKeys::Entry*> entries(rows);
    for (std::size_t column = 0; column < order.size(); ++column) {
        const SortField field = order[column].field;
        if (isText(field)) {
            for (std::size_t row = 0; row < rows; ++row) {
                entries[row] = m_keys->entryOf(field, hosts[positions[row]]);
            }
            m_keys->rank(field);
            for (std::size_t row = 0; row < rows; ++row) {
                if (entries[row]) {
                    table.set(row, column, entries[row]->rank);
                }
            }
        } else {
            for (std::size_t row = 0; row < rows; ++row) {
                if (const auto number = numberOf(field, hosts[positions[row]])) {
                    table.set(row, column, orderedBits(*number));
                }
            }
        }
        if (!order[column].forward) {
            table.reverse(column);
        }
    }

    std::vector<std::uint32_t> sortedRows(rows);
    std::iota(sortedRows.begin(), sortedRows.end(), 0);
    std::stable_sort(sortedRows.begin(), sortedRows.end(),
                     [&table](std::uint32_t a, std::uint32_t b) { return table.less(a, b); });

    std::vector<std::size_t> sorted;
    sorted.reserve(rows);
    for (const std::uint32_t row : sortedRows) {
        sorted.push_back(positions[row]);
    }
    positions = std::move(sorted);
}

} // namespace quarry
