#include "app/headless/headless_scan_options.h"

#include <string_view>

#include "core/model/localization.h"
#include "core/model/preferences_store.h"
#include "core/probes/port_scanner.h"

namespace quarry {

namespace {

HeadlessScanOptionError optionError(std::string message) {
    return {std::move(message)};
}

std::optional<ScanProfile> profileFromOption(const std::string& value) {
    std::string_view raw = value;
    if (raw == "rapide") {
        raw = "quick";
    } else if (raw == "approfondi") {
        raw = "deep";
    }
    return fromRawValue<ScanProfile>(raw);
}

bool isKnownFormat(std::string_view format) {
    return format == "json" || format == "csv" || format == "txt" || format == "ip-port";
}

// An unknown language name is passed over silently, as at launch.
void applyLanguageOption(std::string_view value) {
    if (auto language = parseLanguage(value)) {
        Localization::set(*language);
    }
}

} // namespace

Result<HeadlessScanOptions, HeadlessScanOptionError>
parseHeadlessScanOptions(std::span<const std::string> arguments) {
    HeadlessScanOptions options;
    size_t position = 0;

    // The argument after an option, verbatim: it may start with "-" or be empty.
    auto value = [&]() -> std::optional<std::string> {
        ++position;
        if (position >= arguments.size()) {
            return std::nullopt;
        }
        return arguments[position];
    };
    auto missingValue = [](const std::string& name) {
        return unexpected(optionError(
            L("L'option " + name + " attend une valeur.", "Option " + name + " expects a value.")));
    };

    for (; position < arguments.size(); ++position) {
        const std::string& argument = arguments[position];
        if (argument == "--input") {
            auto v = value();
            if (!v) {
                return missingValue(argument);
            }
            options.inputFile = *v;
        } else if (argument == "--profile") {
            auto v = value();
            if (!v) {
                return missingValue(argument);
            }
            auto profile = profileFromOption(*v);
            if (!profile) {
                return unexpected(optionError(L("--profile : quick, standard ou deep.",
                                                "--profile: quick, standard, or deep.")));
            }
            options.profile = *profile;
        } else if (argument == "--ports") {
            auto v = value();
            if (!v) {
                return missingValue(argument);
            }
            auto ports = PortScanner::parsePorts(*v);
            if (!ports) {
                return unexpected(optionError(
                    L("--ports : par exemple 22,80,8000-8100.", "--ports: e.g. 22,80,8000-8100.")));
            }
            options.ports = std::vector<int>(ports->begin(), ports->end());
        } else if (argument == "--banners" || argument == "--fetch-banners") {
            options.banners = true;
        } else if (argument == "--format") {
            auto v = value();
            if (!v) {
                return missingValue(argument);
            }
            if (!isKnownFormat(*v)) {
                return unexpected(optionError(L("--format : json, csv, txt ou ip-port.",
                                                "--format: json, csv, txt, or ip-port.")));
            }
            options.format = *v;
        } else if (argument == "--output") {
            auto v = value();
            if (!v) {
                return missingValue(argument);
            }
            options.output = *v;
        } else if (argument == "--lang" || argument == "-AppleLanguage") {
            auto v = value();
            if (!v) {
                return missingValue(argument);
            }
            applyLanguageOption(*v);
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (argument.starts_with("--lang=")) {
            applyLanguageOption(std::string_view(argument).substr(7));
        } else if (argument.starts_with("-")) {
            return unexpected(optionError(
                L("Option inconnue " + argument + ".", "Unknown option " + argument + ".")));
        } else if (!options.range) {
            options.range = argument;
        } else {
            return unexpected(optionError(L("Argument inattendu « " + argument + " ».",
                                            "Unexpected argument \u201C" + argument + "\u201D.")));
        }
    }
    return options;
}

std::string headlessScanUsage() {
    return L("Quarrymap --scan <plage> [options]\n"
             "Quarrymap --scan --input <fichier> [options]\n"
             "\n"
             "  --profile <quick|standard|deep>    Profondeur du scan (défaut : standard)\n"
             "  --ports <liste>                    Ports à analyser, p. ex. 22,80,8000-8100\n"
             "  --banners                          Lire les titres HTTP et bannières SSH\n"
             "  --format <json|csv|txt|ip-port>    Format de sortie (défaut : json)\n"
             "  --output <chemin>                  Écrire dans un fichier plutôt que sur stdout\n"
             "  --lang <fr|en>                     Langue des messages et rapports\n"
             "  --quiet                            Pas de progression sur stderr\n"
             "\n"
             "Codes de sortie : 0 succès · 1 argument invalide · 2 erreur d'exécution",
             "Quarrymap --scan <range> [options]\n"
             "Quarrymap --scan --input <file> [options]\n"
             "\n"
             "  --profile <quick|standard|deep>    Scan depth (default: standard)\n"
             "  --ports <list>                     Ports to probe, e.g. 22,80,8000-8100\n"
             "  --banners                          Fetch HTTP titles and SSH banners\n"
             "  --format <json|csv|txt|ip-port>    Output format (default: json)\n"
             "  --output <path>                    Write to a file instead of stdout\n"
             "  --lang <fr|en>                     Language for messages and reports\n"
             "  --quiet                            No progress on stderr\n"
             "\n"
             "Exit codes: 0 success · 1 invalid argument · 2 runtime error");
}

} // namespace quarry
