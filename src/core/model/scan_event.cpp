#include "core/model/scan_event.h"

#include <charconv>

#include "core/model/ipv4.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

struct PhaseText {
    ScanPhase phase;
    std::string_view french;
    std::string_view english;
};

constexpr PhaseText kPhases[] = {
    {ScanPhase::discovery, "Découverte des appareils", "Discovering devices"},
    {ScanPhase::enrichment, "Résolution des noms", "Resolving names"},
    {ScanPhase::ports, "Analyse des ports", "Scanning ports"},
    {ScanPhase::banners, "Lecture des bannières", "Reading banners"},
};

std::string decimal(int value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace

template <> std::optional<ScanPhase> fromRawValue<ScanPhase>(std::string_view raw) {
    for (const auto& p : kPhases) {
        if (p.french == raw) {
            return p.phase;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(ScanPhase phase) {
    return kPhases[static_cast<int>(phase)].french;
}

std::string label(ScanPhase phase) {
    const auto& p = kPhases[static_cast<int>(phase)];
    return L(p.french, p.english);
}

ScanWarning ScanWarning::arpFailed(std::string message) {
    return ScanWarning(Kind::arpFailed, std::move(message), 0);
}
ScanWarning ScanWarning::arpEmpty() {
    return ScanWarning(Kind::arpEmpty, {}, 0);
}
ScanWarning ScanWarning::bannerFetchFailures(int count) {
    return ScanWarning(Kind::bannerFetchFailures, {}, count);
}
ScanWarning ScanWarning::localNetworkDenied() {
    return ScanWarning(Kind::localNetworkDenied, {}, 0);
}
ScanWarning ScanWarning::icmpUnavailable() {
    return ScanWarning(Kind::icmpUnavailable, {}, 0);
}

std::string ScanWarning::label() const {
    switch (m_kind) {
    case Kind::arpFailed:
        return m_message;
    case Kind::arpEmpty:
        return L("Adresses MAC indisponibles (table ARP vide)",
                 "MAC addresses unavailable (empty ARP table)");
    case Kind::bannerFetchFailures:
        if (m_count == 1) {
            return L("1 bannière illisible", "1 unreadable banner");
        }
        return decimal(m_count) + L(" bannières illisibles", " unreadable banners");
    case Kind::localNetworkDenied:
        return L("Accès au réseau local refusé par le système",
                 "Local network access denied by the system");
    case Kind::icmpUnavailable:
        return L("Ping ICMP indisponible", "ICMP ping unavailable");
    }
    return {};
}

std::string ScanWarning::detail() const {
    switch (m_kind) {
    case Kind::arpFailed:
        return m_message;
    case Kind::arpEmpty:
        return L("Linux n'a renvoyé aucune entrée ARP. Les appareils derrière un routeur n'ont pas "
                 "d'entrée locale ; un second scan sur un réseau calme peut en révéler davantage.",
                 "Linux returned no ARP entries. Devices behind a router have no local entry; a "
                 "second scan on a quiet network may reveal more.");
    case Kind::bannerFetchFailures:
        return L("Le titre HTTP ou la bannière SSH n'a pas pu être lu. Les bannières sont un "
                 "complément : la découverte n'en dépend pas.",
                 "The HTTP title or SSH banner could not be read. Banners are supplemental: "
                 "discovery does not depend on them.");
    case Kind::localNetworkDenied:
        return L("Le système ou un pare-feu a refusé l'envoi des requêtes. Autorisez le trafic "
                 "ICMP et local de Quarrymap (par exemple dans les règles nftables ou ufw), puis "
                 "relancez le scan.",
                 "The system or a firewall refused to send the requests. Allow Quarrymap's ICMP "
                 "and local traffic (for example in the nftables or ufw rules), then run the scan "
                 "again.");
    case Kind::icmpUnavailable:
        return L("Linux a refusé l'ouverture d'un socket ICMP (le réglage "
                 "net.ipv4.ping_group_range exclut cet utilisateur). La découverte repose sur la "
                 "table ARP et des sondes TCP, plus lentes.",
                 "Linux refused to open an ICMP socket (the net.ipv4.ping_group_range setting "
                 "excludes this user). Discovery falls back to the ARP table and slower TCP "
                 "probes.");
    }
    return {};
}

Host UnansweredEvent::record(std::uint32_t address) {
    Host host;
    host.ip = IPv4::string(address);
    host.status = Host::Status::dead;
    return host;
}

} // namespace quarry

std::size_t
std::hash<quarry::ScanWarning>::operator()(const quarry::ScanWarning& warning) const noexcept {
    std::size_t seed = std::hash<int>{}(static_cast<int>(warning.kind()));
    seed ^= std::hash<std::string>{}(warning.message()) + 0x9E3779B9 + (seed << 6) + (seed >> 2);
    seed ^= std::hash<int>{}(warning.count()) + 0x9E3779B9 + (seed << 6) + (seed >> 2);
    return seed;
}
