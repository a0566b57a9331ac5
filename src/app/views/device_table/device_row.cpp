#include "app/views/device_table/device_row.h"

#include "app/bonjour/bonjour_names.h"
#include "core/model/localization.h"
#include "core/model/mac_address.h"
#include "core/probes/port_scanner.h"
#include "core/report/device_classification.h"
#include "core/report/device_type.h"

#include <cmath>

namespace quarry {

ThemeColor DeviceRow::dotColor(const Host& host) {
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

std::string DeviceRow::statusHelp(const Host& host) {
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

ThemeColor DeviceRow::latencyTint(std::optional<double> rttMs) {
    if (!rttMs) {
        return Theme::textFaint;
    }
    if (std::isnan(*rttMs) || *rttMs >= 50) {
        return Theme::accent;
    }
    return *rttMs < 5 ? Theme::alive : Theme::textDim;
}

std::string DeviceRow::vendorFallback(const Host& host) {
    if (host.mac) {
        const auto mac = MACAddress::parse(*host.mac);
        if (mac && mac->kind() == MACAddress::Kind::local) {
            return L("Adresse privée", "Private address");
        }
    }
    if (host.vendorStatus == VendorStatus::notFound) {
        return L("Fabricant inconnu", "Unknown vendor");
    }
    if (host.vendorStatus == VendorStatus::localAddress) {
        return L("Adresse privée", "Private address");
    }
    return "—";
}

DeviceRow::ServicesCell DeviceRow::servicesCell(const Host& host) {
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

std::string DeviceRow::typeHelp(const DeviceClassification& classification) {
    if (classification.type == DeviceType::unknown) {
        return classification.evidence();
    }
    if (classification.isCertain()) {
        return label(classification.type);
    }
    return L("Probablement : ", "Probably: ") + label(classification.type);
}

std::optional<DeviceRow::Range> DeviceRow::highlight(const QString& text, const QString& query) {
    if (query.isEmpty()) {
        return std::nullopt;
    }
    const auto start = text.indexOf(query, 0, Qt::CaseInsensitive);
    if (start < 0) {
        return std::nullopt;
    }
    return Range{static_cast<int>(start), static_cast<int>(query.size())};
}

} // namespace quarry
