#include "core/model/scan_profile.h"

#include "core/model/localization.h"

namespace quarry {

template <> std::optional<ScanProfile> fromRawValue<ScanProfile>(std::string_view raw) {
    for (const auto profile : allCases<ScanProfile>()) {
        if (rawValue(profile) == raw) {
            return profile;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(ScanProfile profile) {
    switch (profile) {
    case ScanProfile::quick:
        return "quick";
    case ScanProfile::standard:
        return "standard";
    case ScanProfile::deep:
        return "deep";
    }
    return "standard";
}

std::string label(ScanProfile profile) {
    switch (profile) {
    case ScanProfile::quick:
        return L("Rapide", "Fast");
    case ScanProfile::standard:
        return L("Standard", "Standard");
    case ScanProfile::deep:
        return L("Approfondi", "Deep");
    }
    return {};
}

std::string description(ScanProfile profile) {
    switch (profile) {
    case ScanProfile::quick:
        return L("Ping ICMP et table ARP : le plus rapide.",
                 "ICMP ping and ARP table: the fastest.");
    case ScanProfile::standard:
        return L("Ping, ARP, NetBIOS et repli TCP pour les hôtes qui bloquent le ping.",
                 "Ping, ARP, NetBIOS, and TCP fallback for hosts blocking ping.");
    case ScanProfile::deep:
        return L("Standard, puis analyse des ports courants et lecture des bannières.",
                 "Standard, plus common port scan and banner grabbing.");
    }
    return {};
}

std::string_view symbol(ScanProfile profile) {
    switch (profile) {
    case ScanProfile::quick:
        return "hare";
    case ScanProfile::standard:
        return "scope";
    case ScanProfile::deep:
        return "magnifyingglass";
    }
    return "scope";
}

bool includeNetBIOS(ScanProfile profile) {
    return profile != ScanProfile::quick;
}
bool useTCPFallback(ScanProfile profile) {
    return profile != ScanProfile::quick;
}
bool autoPortScan(ScanProfile profile) {
    return profile == ScanProfile::deep;
}

} // namespace quarry
