#include "app/model/host_sort_order.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/model/text_collation.h"
#include "core/model/host.h"
#include "core/model/localization.h"

namespace quarry {

// Collation keys by text, for the language they were made in.
class HostSorter::CollationKeys {
public:
    // Four full lists of distinct texts; past that the cache starts again.
    static constexpr std::size_t maxEntries = 4 * 65'536;

    // Call before a sort: drops the keys of another language.
    void prepare() {
        const AppLanguage language = resolved(Localization::current());
        if (!m_collator || language != m_language || m_keys.size() > maxEntries) {
            m_keys.clear();
            m_collator = TextCollation::naturalOrder();
            m_language = language;
        }
    }

    const QCollatorSortKey& keyFor(std::string_view text) {
        auto it = m_keys.find(text);
        if (it == m_keys.end()) {
            const auto utf16 = QString::fromUtf8(text.data(), qsizetype(text.size()));
            it = m_keys.emplace(std::string(text), m_collator->sortKey(utf16)).first;
        }
        return it->second;
    }

private:
    std::optional<QCollator> m_collator;
    AppLanguage m_language = AppLanguage::system;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, QCollatorSortKey, TextHash, std::equal_to<>> m_keys;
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

// Ranks the texts of one column: each distinct text is collated once, the distinct texts are
// sorted by their keys, and texts the collation finds equal ("Host2", "host2") share a rank.
template <typename TextOf, typename KeyFor>
void rankTexts(OrdinalTable& table, std::size_t column, std::size_t rows, TextOf&& textOf,
               KeyFor&& keyFor) {
    std::unordered_map<std::string_view, std::uint32_t> distinctIndex;
    std::vector<std::string_view> distinct;
    std::vector<std::uint32_t> rowText(rows, std::numeric_limits<std::uint32_t>::max());
    for (std::size_t row = 0; row < rows; ++row) {
        if (const auto text = textOf(row)) {
            const auto [it, inserted] =
                distinctIndex.try_emplace(*text, std::uint32_t(distinct.size()));
            if (inserted) {
                distinct.push_back(*text);
            }
            rowText[row] = it->second;
        }
    }
    std::vector<const QCollatorSortKey*> keys;
    keys.reserve(distinct.size());
    for (const std::string_view text : distinct) {
        keys.push_back(&keyFor(text));
    }
    std::vector<std::uint32_t> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&keys](std::uint32_t a, std::uint32_t b) { return keys[a]->compare(*keys[b]) < 0; });
    std::vector<std::uint64_t> rank(distinct.size(), 0);
    for (std::size_t i = 1; i < byKey.size(); ++i) {
        const bool same = keys[byKey[i - 1]]->compare(*keys[byKey[i]]) == 0;
        rank[byKey[i]] = rank[byKey[i - 1]] + (same ? 0 : 1);
    }
    for (std::size_t row = 0; row < rows; ++row) {
        if (rowText[row] != std::numeric_limits<std::uint32_t>::max()) {
            table.set(row, column, rank[rowText[row]]);
        }
    }
}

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
    const auto keyFor = [this](std::string_view text) -> const QCollatorSortKey& {
        return m_keys->keyFor(text);
    };
    std::vector<std::string> names; // display names are made, not stored
    for (std::size_t column = 0; column < order.size(); ++column) {
        const SortField field = order[column].field;
        if (field == SortField::name) {
            names.assign(rows, {});
            std::vector<bool> named(rows, false);
            for (std::size_t row = 0; row < rows; ++row) {
                if (auto name = hosts[positions[row]].displayName()) {
                    names[row] = std::move(*name);
                    named[row] = true;
                }
            }
            rankTexts(
                table, column, rows,
                [&](std::size_t row) {
                    return named[row] ? std::optional<std::string_view>(names[row]) : std::nullopt;
                },
                keyFor);
        } else if (isText(field)) {
            rankTexts(
                table, column, rows,
                [&](std::size_t row) {
                    const Host& host = hosts[positions[row]];
                    const auto& text = field == SortField::vendor ? host.vendor : host.mac;
                    return text ? std::optional<std::string_view>(*text) : std::nullopt;
                },
                keyFor);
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
