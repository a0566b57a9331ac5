#include "app/views/controls/shown_host.h"

#include "app/views/controls/outside_text.h"

namespace quarry {

namespace {

std::optional<std::string> cut(const std::optional<std::string>& text) {
    // A text of this many bytes has no more characters than are shown.
    if (!text || text->size() <= static_cast<std::size_t>(kShownCharacters)) {
        return text;
    }
    return shownUtf8(*text);
}

} // namespace

Host shownHost(const Host& host) {
    Host shown;
    shown.id = host.id;
    shown.ip = host.ip;
    shown.hostname = cut(host.hostname);
    shown.mac = host.mac;
    shown.vendorStatus = host.vendorStatus;
    shown.vendor = cut(host.vendor);
    shown.rttMs = host.rttMs;
    shown.ttl = host.ttl;
    shown.netbiosName = cut(host.netbiosName);
    shown.workgroup = cut(host.workgroup);
    shown.openPorts = host.openPorts;
    shown.serviceTitle = cut(host.serviceTitle);
    shown.model = cut(host.model);
    shown.bonjourName = cut(host.bonjourName);
    shown.services = host.services;
    shown.discoveredBy = host.discoveredBy;
    shown.role = host.role;
    shown.status = host.status;
    return shown;
}

} // namespace quarry
