#include "app/model/host_sort_order.h"

#include <QCollatorSortKey>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "app/model/text_collation.h"
#include "core/model/host.h"

namespace quarry {
namespace {

// One comparator's values for the hosts being sorted, row by row. A missing value is its own
// state rather than a sentinel that happens to sort last.
class SortColumn {
public:
    SortColumn(const SortComparator& comparator, const std::vector<Host>& hosts,
               const std::vector<std::size_t>& positions, QCollator* collator)
        : m_forward(comparator.forward) {
        m_missing.resize(positions.size(), false);
        if (isText(comparator.field)) {
            m_texts.reserve(positions.size());
            for (std::size_t row = 0; row < positions.size(); ++row) {
                auto text = textOf(comparator.field, hosts[positions[row]]);
                m_missing[row] = !text.has_value();
                m_texts.push_back(
                    text ? std::optional(collator->sortKey(QString::fromStdString(*text)))
                         : std::nullopt);
            }
        } else {
            m_numbers.resize(positions.size(), 0.0);
            for (std::size_t row = 0; row < positions.size(); ++row) {
                auto number = numberOf(comparator.field, hosts[positions[row]]);
                m_missing[row] = !number.has_value();
                m_numbers[row] = number.value_or(0.0);
            }
        }
    }

    // <0, 0 or >0 with this column's direction applied.
    int compare(std::size_t a, std::size_t b) const {
        const int order = compareForward(a, b);
        return m_forward ? order : -order;
    }

    static bool isText(SortField field) {
        return field == SortField::name || field == SortField::vendor || field == SortField::mac;
    }

private:
    int compareForward(std::size_t a, std::size_t b) const {
        if (m_missing[a] || m_missing[b]) {
            return int(m_missing[a]) - int(m_missing[b]);
        }
        if (!m_texts.empty()) {
            return m_texts[a]->compare(*m_texts[b]);
        }
        return m_numbers[a] < m_numbers[b] ? -1 : (m_numbers[b] < m_numbers[a] ? 1 : 0);
    }

    static std::optional<std::string> textOf(SortField field, const Host& host) {
        switch (field) {
        case SortField::name:
            return host.displayName();
        case SortField::vendor:
            return host.vendor;
        case SortField::mac:
            return host.mac;
        default:
            return std::nullopt;
        }
    }

    static std::optional<double> numberOf(SortField field, const Host& host) {
        switch (field) {
        case SortField::ipNumeric:
            return double(host.ipNumeric());
        case SortField::openPortCount:
            return double(host.openPorts.size());
        case SortField::latency:
            // A NaN would break the ordering the sort relies on: it counts as not measured.
            if (host.rttMs && !std::isnan(*host.rttMs)) {
                return *host.rttMs;
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    bool m_forward;
    std::vector<bool> m_missing;
    std::vector<double> m_numbers;
    std::vector<std::optional<QCollatorSortKey>> m_texts;
};

} // namespace

SortOrder defaultSortOrder() {
    return {{SortField::ipNumeric, true}};
}

void sortHostPositions(const std::vector<Host>& hosts, std::vector<std::size_t>& positions,
                       const SortOrder& order) {
    if (order.empty() || positions.size() < 2) {
        return;
    }
    std::optional<QCollator> collator;
    std::vector<SortColumn> columns;
    columns.reserve(order.size());
    for (const SortComparator& comparator : order) {
        if (SortColumn::isText(comparator.field) && !collator) {
            collator = TextCollation::naturalOrder();
        }
        columns.emplace_back(comparator, hosts, positions, collator ? &*collator : nullptr);
    }

    std::vector<std::uint32_t> rows(positions.size());
    for (std::uint32_t row = 0; row < rows.size(); ++row) {
        rows[row] = row;
    }
    std::stable_sort(rows.begin(), rows.end(), [&columns](std::uint32_t a, std::uint32_t b) {
        for (const SortColumn& column : columns) {
            if (const int order = column.compare(a, b); order != 0) {
                return order < 0;
            }
        }
        return false;
    });

    std::vector<std::size_t> sorted;
    sorted.reserve(positions.size());
    for (const std::uint32_t row : rows) {
        sorted.push_back(positions[row]);
    }
    positions = std::move(sorted);
}

} // namespace quarry
