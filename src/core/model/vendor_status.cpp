#include "core/model/vendor_status.h"

#include <array>

#include "core/model/localization.h"

namespace quarry {

namespace {

struct StatusText {
    VendorStatus status;
    std::string_view raw;
    std::string_view french;
    std::string_view english;
};

constexpr std::array<StatusText, 9> kStatuses{{
    {VendorStatus::matched, "matched", "Fabricant identifié (registre IEEE)",
     "Vendor identified (IEEE registry)"},
    {VendorStatus::localAddress, "localAddress", "Adresse MAC privée ou aléatoire",
     "Private or randomized MAC address"},
    {VendorStatus::nonUnicast, "nonUnicast", "Adresse de groupe ou de diffusion",
     "Multicast or broadcast address"},
    {VendorStatus::invalidAddress, "invalidAddress", "Adresse MAC invalide", "Invalid MAC address"},
    {VendorStatus::notFound, "notFound", "Préfixe absent du registre IEEE",
     "Prefix not in IEEE registry"},
    {VendorStatus::macUnavailable, "macUnavailable", "Adresse MAC indisponible",
     "MAC address unavailable"},
    {VendorStatus::queryFailed, "queryFailed", "Table ARP illisible", "ARP table unreadable"},
    {VendorStatus::databaseUnavailable, "databaseUnavailable", "Base des fabricants indisponible",
     "Vendor database unavailable"},
    {VendorStatus::historical, "historical", "Information enregistrée, non actualisée",
     "Saved information, not refreshed"},
}};

const StatusText& entry(VendorStatus status) {
    return kStatuses[static_cast<std::size_t>(status)];
}

} // namespace

template <> std::optional<VendorStatus> fromRawValue<VendorStatus>(std::string_view raw) {
    for (const auto& e : kStatuses) {
        if (e.raw == raw) {
            return e.status;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(VendorStatus status) {
    return entry(status).raw;
}

std::string label(VendorStatus status) {
    const auto& e = entry(status);
    return L(e.french, e.english);
}

} // namespace quarry
