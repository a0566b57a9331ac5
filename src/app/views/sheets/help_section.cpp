#include "app/views/sheets/help_section.h"

#include "core/model/localization.h"

namespace quarry {

template <> std::optional<HelpSection> fromRawValue<HelpSection>(std::string_view raw) {
    for (const auto section : allCases<HelpSection>()) {
        if (rawValue(section) == raw) {
            return section;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(HelpSection section) {
    switch (section) {
    case HelpSection::quickStart:
        return "quickStart";
    case HelpSection::profiles:
        return "profiles";
    case HelpSection::device:
        return "device";
    case HelpSection::memory:
        return "memory";
    case HelpSection::tools:
        return "tools";
    case HelpSection::limits:
        return "limits";
    }
    return "quickStart";
}

std::string title(HelpSection section) {
    switch (section) {
    case HelpSection::quickStart:
        return L("Démarrage", "Getting Started");
    case HelpSection::profiles:
        return L("Profils et moteur", "Profiles & Engine");
    case HelpSection::device:
        return L("Fiche de l'appareil", "Device Inspector");
    case HelpSection::memory:
        return L("Noms, favoris, scans", "Labels, Favorites, Scans");
    case HelpSection::tools:
        return L("Ports, export, ligne de commande", "Ports, Export, CLI");
    case HelpSection::limits:
        return L("Autorisations et limites", "Permissions & Limits");
    }
    return {};
}

} // namespace quarry
