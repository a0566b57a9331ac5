#include "app/model/list/host_search.h"

#include <algorithm>

#include "app/model/labels/label_index.h"
#include "core/model/host.h"
#include "core/text/ascii_case.h"
#include "core/text/unicode_text.h"

namespace quarry {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

HostSearch::HostSearch(std::string_view query)
    : m_query(text::toLower(query)), m_queryIsAscii(isAscii(m_query)) {}

bool HostSearch::contains(std::string_view field) const {
    if (isAscii(field)) {
        // Lower-casing ASCII gives ASCII, which cannot hold a query that is not ASCII.
        return m_queryIsAscii &&
               text::findIgnoringAsciiCase(field, m_query) != std::string_view::npos;
    }
    return text::toLower(field).find(m_query) != std::string::npos;
}

bool HostSearch::matches(const Host& host, const LabelIndex& labels) const {
    if (m_query.empty()) {
        return true;
    }
    const auto has = [this](const std::optional<std::string>& field) {
        return field && contains(*field);
    };
    if (contains(host.ip) || has(host.hostname) || has(host.netbiosName) || has(host.bonjourName) ||
        has(host.mac) || has(host.vendor) || has(host.model) || has(host.serviceTitle)) {
        return true;
    }
    if (std::any_of(host.services.begin(), host.services.end(),
                    [this](const std::string& service) { return contains(service); })) {
        return true;
    }
    const auto label = labels.find(host);
    return label && contains(*label);
}

} // namespace quarry
