#pragma once

#include <string>
#include <string_view>

namespace quarry {

struct Host;
class LabelIndex;

// The free-text search of the device list: a host matches when the lower-cased query is a
// substring of the lower-cased text of one of its fields (address, host name, NetBIOS name,
// Bonjour name, MAC, vendor, model, service title, each Bonjour service, then its label).
// The query is not trimmed: one space is a real query. ASCII texts, which most fields are,
// are compared without building lower-cased copies; other texts get full Unicode lower-casing.
class HostSearch {
public:
    explicit HostSearch(std::string_view query);

    // An empty query matches every host.
    bool isEmpty() const { return m_query.empty(); }
    bool matches(const Host& host, const LabelIndex& labels) const;

private:
    bool contains(std::string_view field) const;

    std::string m_query; // lower-cased
    bool m_queryIsAscii = true;
};

} // namespace quarry
