#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/raw_value.h"
#include "core/text/localized_text.h"

namespace quarry {

class PreferencesStore;

// The user's language choice: French, English, or whatever the system prefers.
enum class AppLanguage {
    system,
    fr,
    en,
};

using Environment = std::map<std::string, std::string, std::less<>>;

// This process's environment variables as they are now.
Environment readProcessEnvironment();

template <> struct CaseList<AppLanguage> {
    static constexpr std::array values{AppLanguage::system, AppLanguage::fr, AppLanguage::en};
};
template <> std::optional<AppLanguage> fromRawValue<AppLanguage>(std::string_view raw);
std::string_view rawValue(AppLanguage language);

// "Système"/"System" (in the current language), "Français", "English".
std::string label(AppLanguage language);

// Tolerant reader of one language name: "system"/"auto", "fr", "fr-…", "fr_…", "french",
// "francais", "français", "en", "en-…", "en_…", "english", after trimming and lower-casing.
std::optional<AppLanguage> parseLanguage(std::optional<std::string_view> text);

// The first language named by "--lang X", "-AppleLanguage X" or "--lang=X".
std::optional<AppLanguage> parseLanguageArguments(const std::vector<std::string>& arguments);

// The start-up language: command line, then KETTLE_LANG, then the stored choice, else system.
AppLanguage detectLanguage(const std::vector<std::string>& arguments,
                           const Environment& environment, const PreferencesStore& defaults);

// The concrete language (fr or en) of `language`: a system choice follows the command line,
// KETTLE_LANG, then the preferred languages in order; French when nothing matches.
AppLanguage resolveLanguage(AppLanguage language,
                            const std::vector<std::string>& preferredLanguages,
                            const std::vector<std::string>& arguments,
                            const Environment& environment);

// The system's preferred languages: the entries of LANGUAGE, then the messages locale
// (LC_ALL, else LC_MESSAGES, else LANG) without codeset or modifier; C and POSIX are skipped.
std::vector<std::string> systemPreferredLanguages(const Environment& environment);

// resolveLanguage with this process's arguments, environment and preferred languages.
AppLanguage resolved(AppLanguage language);
// "en" or "fr".
std::string_view resolvedCode(AppLanguage language);
bool isEnglish(AppLanguage language);
// "en_US" or "fr_FR".
std::string_view localeName(AppLanguage language);

// The process-wide current language, read under one lock. start() settles it from the
// process's arguments, environment and the choice stored in the user's preferences; a process
// that never calls it (a test, a mode whose results must not depend on the user's settings)
// detects it on first use from the arguments and the environment alone.
class Localization {
public:
    static constexpr std::string_view defaultsKey = "net.tallowfen.quarrymap.language";

    static void start(const PreferencesStore& defaults);
    static AppLanguage current();
    static bool isEnglish();
    // Sets the language for this process only.
    static void set(AppLanguage language);
    // Sets the language; with `persist`, also stores its raw value under `defaultsKey`.
    static void set(AppLanguage language, PreferencesStore& defaults, bool persist);

    // The inputs of detection and resolution, read once per process.
    static const std::vector<std::string>& processArguments();
    static const Environment& processEnvironment();
};

} // namespace quarry
