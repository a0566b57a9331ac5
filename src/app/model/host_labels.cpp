#include "app/model/host_labels.h"

#include "app/model/label_index.h"
#include "core/model/host.h"
#include "core/text/unicode_text.h"

namespace quarry::HostLabels {

void set(LabelTable& labels, const std::optional<std::string>& text, const Host& host) {
    const auto mac = host.mac ? MACAddress::parse(*host.mac) : std::nullopt;
    if (mac) {
        std::erase_if(labels,
                      [&mac](const auto& entry) { return MACAddress::parse(entry.first) == mac; });
    }
    // A label given while only the address was known moves to the MAC.
    labels.erase(host.ip);

    const std::string key = mac ? mac->canonical() : host.ip;
    const std::string_view trimmed = text ? text::trimWhitespace(*text) : std::string_view();
    if (trimmed.empty()) {
        labels.erase(key);
    } else {
        labels[key] = std::string(trimmed);
    }
}

int mergeMissing(LabelTable& labels, const LabelTable& other) {
    int added = 0;
    for (const auto& [key, text] : other) {
        added += labels.try_emplace(key, text).second ? 1 : 0;
    }
    return added;
}

LabelTable ofHosts(const LabelTable& labels, const std::vector<Host>& hosts) {
    LabelTable found;
    const LabelIndex index(labels);
    for (const Host& host : hosts) {
        if (const auto label = index.find(host)) {
            found.insert_or_assign(MACAddress::anchor(host.mac, host.ip), std::string(*label));
        }
    }
    return found;
}

} // namespace quarry::HostLabels
