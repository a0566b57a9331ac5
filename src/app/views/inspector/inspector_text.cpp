#include "app/views/inspector/inspector_text.h"

#include "app/model/text/format.h"
#include "core/model/localization.h"
#include "core/model/vendor_status.h"

#include <algorithm>
#include <cmath>

namespace quarry::InspectorText {

namespace {

using Connection = HostActions::Connection;

bool present(const std::optional<std::string>& value) {
    return value && !value->empty();
}

// The Bonjour names, as stored or as shown in either language, that point to a connection.
std::vector<std::string_view> bonjourNames(Connection connection) {
    switch (connection) {
    case Connection::http:
        return {"HTTP"};
    case Connection::https:
        return {"HTTPS"};
    case Connection::ssh:
        return {"SSH"};
    case Connection::sftp:
        return {"SFTP"};
    case Connection::vnc:
        return {"Partage d'écran", "Screen Sharing"};
    case Connection::smb:
        return {"SMB"};
    case Connection::afp:
        return {"AFP"};
    case Connection::rdp:
    case Connection::telnet:
    case Connection::ping:
        return {};
    }
    return {};
}

} // namespace

std::string labelFootnote(const Host& host) {
    if (present(host.mac)) {
        return L("Mémorisé pour l'adresse MAC ", "Saved for MAC address ") + *host.mac;
    }
    return L("Mémorisé pour l'adresse IP, faute d'adresse MAC",
             "Saved for IP address (MAC unavailable)");
}

std::vector<InfoRow> infoRows(const Host& host) {
    std::vector<InfoRow> rows;
    const auto add = [&rows](std::string label, const std::optional<std::string>& value,
                             bool mono = false, bool dim = false) {
        if (present(value)) {
            rows.push_back({std::move(label), *value, mono, dim});
        }
    };
    add(L("Nom DNS", "DNS Name"), host.hostname);
    std::optional<std::string> netbios = host.netbiosName;
    if (netbios && present(host.workgroup)) {
        *netbios += " · " + *host.workgroup;
    }
    add("NetBIOS", netbios);
    add("Bonjour", host.bonjourName);
    add(L("Modèle", "Model"), host.model);
    add(L("Adresse MAC", "MAC Address"), host.mac, true);
    if (host.vendor) {
        add(L("Fabricant", "Vendor"), host.vendor);
    } else if (host.vendorStatus) {
        add(L("Fabricant", "Vendor"), label(*host.vendorStatus), false, true);
    }
    add("Service", host.serviceTitle);
    if (host.rttMs) {
        add(L("Latence", "Latency"), Format::latency(host.rttMs), true);
    }
    add("TTL", Format::ttlHint(host.ttl), true);
    return rows;
}

std::optional<std::string> lossText(const std::vector<std::optional<double>>& samples) {
    if (samples.empty()) {
        return std::nullopt;
    }
    const auto lost = std::count(samples.begin(), samples.end(), std::nullopt);
    const double rate = static_cast<double>(lost) / static_cast<double>(samples.size());
    // std::lround rounds halves away from zero.
    return std::to_string(std::lround(rate * 100)) + " %";
}

bool highlights(Connection connection, const Host& host) {
    const auto& wellKnown = HostActions::ports(connection);
    for (int port : host.openPorts) {
        if (std::find(wellKnown.begin(), wellKnown.end(), port) != wellKnown.end()) {
            return true;
        }
    }
    for (std::string_view name : bonjourNames(connection)) {
        if (std::find(host.services.begin(), host.services.end(), name) != host.services.end()) {
            return true;
        }
    }
    return false;
}

std::string selectedCountText(std::size_t count) {
    const bool one = count < 2;
    return std::to_string(count) + " " +
           (one ? L("appareil sélectionné", "selected device")
                : L("appareils sélectionnés", "selected devices"));
}

std::string addressLine(const std::vector<Host>& hosts) {
    std::string line;
    const std::size_t listed = std::min(hosts.size(), kListedAddresses);
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) {
            line += ", ";
        }
        line += hosts[i].ip;
    }
    if (hosts.size() > kListedAddresses) {
        line += ", …";
    }
    return line;
}

} // namespace quarry::InspectorText
