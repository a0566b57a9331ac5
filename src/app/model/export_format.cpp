#include "app/model/export_format.h"

#include "core/model/localization.h"

namespace quarry {

template <> std::optional<ExportFormat> fromRawValue<ExportFormat>(std::string_view raw) {
    for (const auto format : allCases<ExportFormat>()) {
        if (rawValue(format) == raw) {
            return format;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(ExportFormat format) {
    switch (format) {
    case ExportFormat::csv:
        return "csv";
    case ExportFormat::json:
        return "json";
    case ExportFormat::ipPort:
        return "ipPort";
    case ExportFormat::text:
        return "text";
    }
    return "csv";
}

std::string detail(ExportFormat format) {
    switch (format) {
    case ExportFormat::csv:
        return L("Une ligne par appareil : IP, nom, MAC, fabricant, latence, ports, état.",
                 "One line per device: IP, name, MAC, vendor, latency, ports, status.");
    case ExportFormat::json:
        return L("Les mêmes champs, structurés, pour vos scripts.",
                 "The same fields, structured for your scripts.");
    case ExportFormat::ipPort:
        return L("Une ligne ip:port par port ouvert, prête pour Nmap ou un pare-feu.",
                 "One ip:port line per open port, ready for Nmap or a firewall.");
    case ExportFormat::text:
        return L("Un tableau lisible pour un ticket ou un e-mail.",
                 "A readable table for a ticket or an email.");
    }
    return {};
}

std::string title(ExportFormat format) {
    switch (format) {
    case ExportFormat::csv:
        return "CSV";
    case ExportFormat::json:
        return "JSON";
    case ExportFormat::ipPort:
        return L("Liste IP:port", "IP:port list");
    case ExportFormat::text:
        return L("Rapport texte", "Text report");
    }
    return {};
}

std::string_view fileExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::csv:
        return "csv";
    case ExportFormat::json:
        return "json";
    case ExportFormat::ipPort:
    case ExportFormat::text:
        return "txt";
    }
    return "txt";
}

} // namespace quarry
