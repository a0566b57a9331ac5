#include "app/model/files/export_format.h"

#include "core/model/localization.h"

namespace quarry {

namespace {

// What the sheet shows and the saver writes for a format, one row each, in the enumeration's
// order.
struct ExportFormatTraits {
    ExportFormat format;
    std::string_view raw;
    std::string_view frenchTitle;
    std::string_view englishTitle;
    std::string_view frenchDetail;
    std::string_view englishDetail;
    std::string_view extension;
};

constexpr std::array kExportFormatTraits{
    ExportFormatTraits{
        .format = ExportFormat::csv,
        .raw = "csv",
        .frenchTitle = "CSV",
        .englishTitle = "CSV",
        .frenchDetail = "Une ligne par appareil : IP, nom, MAC, fabricant, latence, ports, état.",
        .englishDetail = "One line per device: IP, name, MAC, vendor, latency, ports, status.",
        .extension = "csv",
    },
    ExportFormatTraits{
        .format = ExportFormat::json,
        .raw = "json",
        .frenchTitle = "JSON",
        .englishTitle = "JSON",
        .frenchDetail = "Les mêmes champs, structurés, pour vos scripts.",
        .englishDetail = "The same fields, structured for your scripts.",
        .extension = "json",
    },
    ExportFormatTraits{
        .format = ExportFormat::ipPort,
        .raw = "ipPort",
        .frenchTitle = "Liste IP:port",
        .englishTitle = "IP:port list",
        .frenchDetail = "Une ligne ip:port par port ouvert, prête pour Nmap ou un pare-feu.",
        .englishDetail = "One ip:port line per open port, ready for Nmap or a firewall.",
        .extension = "txt",
    },
    ExportFormatTraits{
        .format = ExportFormat::text,
        .raw = "text",
        .frenchTitle = "Rapport texte",
        .englishTitle = "Text report",
        .frenchDetail = "Un tableau lisible pour un ticket ou un e-mail.",
        .englishDetail = "A readable table for a ticket or an email.",
        .extension = "txt",
    },
};
static_assert(kExportFormatTraits.size() == CaseList<ExportFormat>::values.size());
static_assert([] {
    for (std::size_t i = 0; i < kExportFormatTraits.size(); ++i) {
        if (kExportFormatTraits[i].format != static_cast<ExportFormat>(i)) {
            return false;
        }
    }
    return true;
}());

const ExportFormatTraits& traits(ExportFormat format) {
    return kExportFormatTraits.at(static_cast<std::size_t>(format));
}

} // namespace

template <> std::optional<ExportFormat> fromRawValue<ExportFormat>(std::string_view raw) {
    for (const ExportFormatTraits& row : kExportFormatTraits) {
        if (row.raw == raw) {
            return row.format;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(ExportFormat format) {
    return traits(format).raw;
}

std::string detail(ExportFormat format) {
    return L(traits(format).frenchDetail, traits(format).englishDetail);
}

std::string title(ExportFormat format) {
    return L(traits(format).frenchTitle, traits(format).englishTitle);
}

std::string_view fileExtension(ExportFormat format) {
    return traits(format).extension;
}

} // namespace quarry
