#include "app/model/device/host_presenter.h"

#include <algorithm>

#include "app/bonjour/bonjour_names.h"
#include "app/bonjour/mdns_discovery.h"
#include "app/bonjour/service_record.h"
#include "core/model/localization.h"
#include "core/probes/port_scanner.h"
#include "core/report/device_classifier.h"
#include "core/report/device_type.h"

namespace quarry::HostPresenter {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// --- Name ------------------------------------------------------------------------------------

Name name(const Host& host, const LabelTable& labels) {
    if (auto label = MACAddress::label(labels, host.mac, host.ip)) {
        return {std::move(label), true};
    }
    return {host.displayName(), false};
}

std::string title(const Host& host, const LabelTable& labels) {
    return name(host, labels).text.value_or(host.ip);
}

std::string storedLabel(const Host& host, const LabelTable& labels) {
    return MACAddress::label(labels, host.mac, host.ip).value_or(std::string());
}

// --- Status ----------------------------------------------------------------------------------

ThemeColor statusColor(const Host& host) {
    switch (host.status) {
    case Host::Status::scanning:
        return Theme::accent;
    case Host::Status::dead:
        return Theme::textFaint;
    case Host::Status::alive:
        break;
    }
    switch (host.discoveredBy.value_or(Host::Discovery::icmp)) {
    case Host::Discovery::arp:
        return Theme::arp;
    case Host::Discovery::tcp:
        return Theme::tcp;
    case Host::Discovery::icmp:
        break;
    }
    return Theme::alive;
}

std::string statusHelp(const Host& host) {
    switch (host.status) {
    case Host::Status::scanning:
        return L("Vérification en cours", "Checking…");
    case Host::Status::dead:
        return L("Aucune réponse", "No response");
    case Host::Status::alive:
        break;
    }
    switch (host.discoveredBy.value_or(Host::Discovery::icmp)) {
    case Host::Discovery::arp:
        return L("Présent (répond à ARP, pas au ping)", "Present (answers ARP, not ping)");
    case Host::Discovery::tcp:
        return L("Présent (port TCP ouvert, ping bloqué)", "Present (open TCP port, ping blocked)");
    case Host::Discovery::icmp:
        break;
    }
    return L("Répond au ping", "Responds to ping");
}

std::string statusText(const Host& host) {
    switch (host.status) {
    case Host::Status::scanning:
        return L("Vérification…", "Checking…");
    case Host::Status::dead:
        return L("Ne répond plus", "Unresponsive");
    case Host::Status::alive:
        break;
    }
    switch (host.discoveredBy.value_or(Host::Discovery::icmp)) {
    case Host::Discovery::arp:
        return L("Présent, ping bloqué", "Present, ping blocked");
    case Host::Discovery::tcp:
        return L("Port ouvert, ping bloqué", "Open port, ping blocked");
    case Host::Discovery::icmp:
        break;
    }
    return L("En ligne", "Online");
}

// --- Estimated type --------------------------------------------------------------------------

std::string Estimate::help() const {
    if (!isKnown()) {
        return evidence();
    }
    if (m_classification.isCertain()) {
        return label(m_classification.type);
    }
    return L("Probablement : ", "Probably: ") + label(m_classification.type);
}

std::optional<std::string> Estimate::caption() const {
    if (!isKnown()) {
        return std::nullopt;
    }
    const std::string prefix = m_classification.isCertain() ? "" : L("probablement ", "probably ");
    return prefix + label(m_classification.type);
}

std::string Estimate::line() const {
    if (!isKnown()) {
        return L("Type inconnu", "Unknown type");
    }
    const std::string prefix = m_classification.isCertain()
                                   ? L("Type : ", "Type: ")
                                   : L("Type probable : ", "Probable type: ");
    return prefix + label(m_classification.type);
}

std::vector<std::string> Estimate::shownReasons() const {
    const auto& reasons = m_classification.reasons;
    return {reasons.begin(),
            reasons.begin() + static_cast<std::ptrdiff_t>(std::min(reasons.size(), kShownReasons))};
}

Estimate estimate(const Host& host) {
    return Estimate(DeviceClassifier::assessment(host));
}

// --- The table's services cell ---------------------------------------------------------------

ServicesCell servicesCell(const Host& host) {
    ServicesCell cell;
    for (const auto& entry : host.services) {
        if (cell.services.size() == kMaxChipsPerKind) {
            break;
        }
        ServiceChip chip{bonjour::displayService(entry), entry, {}, false};
        if (const auto choice = HostActions::action(entry, std::nullopt)) {
            chip.help = L("Ouvrir ", "Open ") + HostActions::label(choice->connection);
            chip.hasAction = true;
        } else {
            chip.help = chip.text;
        }
        cell.services.push_back(std::move(chip));
    }
    for (const int port : host.openPorts) {
        if (cell.ports.size() == kMaxChipsPerKind) {
            break;
        }
        const auto name = PortScanner::serviceName(port);
        PortChip chip{port, name ? std::string(*name) : std::to_string(port), {}, false};
        if (const auto choice = HostActions::actionForPort(port)) {
            chip.help = "Port " + std::to_string(port) + L(" : ouvrir ", ": open ") +
                        HostActions::label(choice->connection);
            chip.hasAction = true;
        } else {
            chip.help = "Port " + std::to_string(port);
        }
        cell.ports.push_back(std::move(chip));
    }
    cell.overflow = static_cast<int>(host.services.size() - cell.services.size() +
                                     host.openPorts.size() - cell.ports.size());
    if (host.services.empty() && host.openPorts.empty()) {
        cell.serviceTitle = host.serviceTitle;
    }
    return cell;
}

// --- The inspector's chips -------------------------------------------------------------------

std::string openTooltip(HostActions::Connection connection, std::optional<int> port) {
    std::string text = L("Ouvrir ", "Open ") + HostActions::label(connection);
    if (port) {
        text += L(" sur le port ", " on port ") + std::to_string(*port);
    }
    return text;
}

std::string portChipText(int port) {
    std::string text = std::to_string(port);
    if (const auto name = PortScanner::serviceName(port)) {
        text += ' ';
        text += *name;
    }
    return text;
}

std::string unknownPortTooltip(int port) {
    const std::string number = std::to_string(port);
    return L("Port " + number + " : aucune action connue", "Port " + number + ": no known action");
}

std::string serviceChipText(const ServiceRecord& record) {
    return MDNSDiscovery::displayService(record.displayType) + " · " + record.name;
}

std::string chipText(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isContinuationByte(c)) {
            if (characters == maxCharacters) {
                out += "…";
                return out;
            }
            ++characters;
        }
        out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    return out;
}

} // namespace quarry::HostPresenter
