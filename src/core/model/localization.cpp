#include "core/model/localization.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "core/model/memory_preferences_store.h"
#include "core/model/preferences_store.h"
#include "core/text/unicode_text.h"

extern char** environ;

namespace quarry {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::optional<AppLanguage> environmentLanguage(const Environment& environment) {
    const auto it = environment.find("KETTLE_LANG");
    if (it == environment.end()) {
        return std::nullopt;
    }
    return parseLanguage(it->second);
}

bool isConcrete(std::optional<AppLanguage> language) {
    return language == AppLanguage::fr || language == AppLanguage::en;
}

std::vector<std::string> readProcessArguments() {
    // The kernel's copy of argv: NUL-separated, complete from the first instruction on.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        const auto stop = end == std::string::npos ? all.size() : end;
        arguments.emplace_back(all, start, stop - start);
        start = stop + 1;
    }
    return arguments;
}

// One lock guards the current language. It is never held while texts are resolved or while the
// preferences store is written.
std::mutex& languageMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<AppLanguage>& currentSlot() {
    static std::optional<AppLanguage> current;
    return current;
}

AppLanguage currentLocked() {
    auto& slot = currentSlot();
    if (!slot) {
        // Detection runs inside the lock and must never call back into Localization.
        static const MemoryPreferencesStore nothingStored;
        slot = detectLanguage(Localization::processArguments(), Localization::processEnvironment(),
                              nothingStored);
    }
    return *slot;
}

} // namespace

Environment readProcessEnvironment() {
    Environment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string_view::npos) {
            environment.emplace(std::string(text.substr(0, equals)),
                                std::string(text.substr(equals + 1)));
        }
    }
    return environment;
}

template <> std::optional<AppLanguage> fromRawValue<AppLanguage>(std::string_view raw) {
    if (raw == "system") {
        return AppLanguage::system;
    }
    if (raw == "fr") {
        return AppLanguage::fr;
    }
    if (raw == "en") {
        return AppLanguage::en;
    }
    return std::nullopt;
}

std::string_view rawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::system:
        return "system";
    case AppLanguage::fr:
        return "fr";
    case AppLanguage::en:
        return "en";
    }
    return "system";
}

std::string label(AppLanguage language) {
    switch (language) {
    case AppLanguage::system:
        return L("Système", "System");
    case AppLanguage::fr:
        return "Français";
    case AppLanguage::en:
        return "English";
    }
    return {};
}

std::optional<AppLanguage> parseLanguage(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    const std::string name = text::nfc(text::toLower(text::trimWhitespace(*text)));
    if (name.empty()) {
        return std::nullopt;
    }
    if (name == "system" || name == "auto") {
        return AppLanguage::system;
    }
    if (name == "fr" || startsWith(name, "fr-") || startsWith(name, "fr_") || name == "french" ||
        name == "francais" || name == "français") {
        return AppLanguage::fr;
    }
    if (name == "en" || startsWith(name, "en-") || startsWith(name, "en_") || name == "english") {
        return AppLanguage::en;
    }
    return std::nullopt;
}

std::optional<AppLanguage> parseLanguageArguments(const std::vector<std::string>& arguments) {
    constexpr std::string_view kInlineOption = "--lang=";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if ((argument == "--lang" || argument == "-AppleLanguage") && i + 1 < arguments.size()) {
            if (const auto language = parseLanguage(arguments[i + 1])) {
                return language;
            }
        }
        if (startsWith(argument, kInlineOption)) {
            if (const auto language =
                    parseLanguage(std::string_view(argument).substr(kInlineOption.size()))) {
                return language;
            }
        }
    }
    return std::nullopt;
}

AppLanguage detectLanguage(const std::vector<std::string>& arguments,
                           const Environment& environment, const PreferencesStore& defaults) {
    if (const auto language = parseLanguageArguments(arguments)) {
        return *language;
    }
    if (const auto language = environmentLanguage(environment)) {
        return *language;
    }
    if (const auto stored = defaults.string(Localization::defaultsKey)) {
        if (const auto language = parseLanguage(*stored)) {
            return *language;
        }
    }
    return AppLanguage::system;
}

AppLanguage resolveLanguage(AppLanguage language,
                            const std::vector<std::string>& preferredLanguages,
                            const std::vector<std::string>& arguments,
                            const Environment& environment) {
    if (language != AppLanguage::system) {
        return language;
    }
    if (const auto fromArguments = parseLanguageArguments(arguments); isConcrete(fromArguments)) {
        return *fromArguments;
    }
    if (const auto fromEnvironment = environmentLanguage(environment);
        isConcrete(fromEnvironment)) {
        return *fromEnvironment;
    }
    for (const auto& entry : preferredLanguages) {
        const std::string lower = text::toLower(entry);
        if (startsWith(lower, "fr")) {
            return AppLanguage::fr;
        }
        if (startsWith(lower, "en")) {
            return AppLanguage::en;
        }
    }
    return AppLanguage::fr;
}

std::vector<std::string> systemPreferredLanguages(const Environment& environment) {
    std::vector<std::string> languages;
    const auto cleaned = [](std::string_view locale) {
        const auto cut = locale.find_first_of(".@");
        return std::string(locale.substr(0, cut));
    };
    const auto usable = [](std::string_view locale) {
        return !locale.empty() && locale != "C" && locale != "POSIX" && !startsWith(locale, "C.");
    };
    if (const auto it = environment.find("LANGUAGE"); it != environment.end()) {
        std::string_view list = it->second;
        while (!list.empty()) {
            const auto colon = list.find(':');
            const auto entry = list.substr(0, colon);
            if (usable(entry)) {
                languages.push_back(cleaned(entry));
            }
            if (colon == std::string_view::npos) {
                break;
            }
            list.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto it = environment.find(name);
        if (it == environment.end() || it->second.empty()) {
            continue;
        }
        // The first variable that is set decides the messages locale.
        if (usable(it->second)) {
            languages.push_back(cleaned(it->second));
        }
        break;
    }
    return languages;
}

AppLanguage resolved(AppLanguage language) {
    if (language != AppLanguage::system) {
        return language;
    }
    // Arguments and environment are a snapshot taken once, so the answer for a system choice
    // cannot change during the process: compute it once.
    static const AppLanguage systemAnswer = resolveLanguage(
        AppLanguage::system, systemPreferredLanguages(Localization::processEnvironment()),
        Localization::processArguments(), Localization::processEnvironment());
    return systemAnswer;
}

std::string_view resolvedCode(AppLanguage language) {
    return resolved(language) == AppLanguage::en ? "en" : "fr";
}

bool isEnglish(AppLanguage language) {
    return resolved(language) == AppLanguage::en;
}

std::string_view localeName(AppLanguage language) {
    return resolved(language) == AppLanguage::en ? "en_US" : "fr_FR";
}

AppLanguage Localization::current() {
    std::lock_guard lock(languageMutex());
    return currentLocked();
}

void Localization::start(const PreferencesStore& defaults) {
    const AppLanguage language = detectLanguage(processArguments(), processEnvironment(), defaults);
    std::lock_guard lock(languageMutex());
    currentSlot() = language;
}

bool Localization::isEnglish() {
    return quarry::isEnglish(current());
}

void Localization::set(AppLanguage language) {
    std::lock_guard lock(languageMutex());
    currentLocked();
    currentSlot() = language;
}

void Localization::set(AppLanguage language, PreferencesStore& defaults, bool persist) {
    set(language);
    if (persist) {
        defaults.setString(defaultsKey, std::string(rawValue(language)));
    }
}

const std::vector<std::string>& Localization::processArguments() {
    static const std::vector<std::string> arguments = readProcessArguments();
    return arguments;
}

const Environment& Localization::processEnvironment() {
    static const Environment environment = readProcessEnvironment();
    return environment;
}

bool textsInEnglish() {
    return Localization::isEnglish();
}

} // namespace quarry
