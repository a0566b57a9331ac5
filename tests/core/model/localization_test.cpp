#include "core/model/localization.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/model/memory_preferences_store.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

using Args = std::vector<std::string>;

TEST(LanguageParse, TolerantNames) {
    struct Case {
        std::optional<std::string> text;
        std::optional<AppLanguage> expected;
    };
    const Case cases[] = {
        {"  EN-gb\n", AppLanguage::en},
        {"FRANÇAIS", AppLanguage::fr},
        {"Francais", AppLanguage::fr},
        {"franc\xCC\xA7"
         "ais",
         AppLanguage::fr}, // decomposed ç
        {"fr_CA", AppLanguage::fr},
        {"english", AppLanguage::en},
        {"auto", AppLanguage::system},
        {"System", AppLanguage::system},
        {"fra", std::nullopt},
        {"de", std::nullopt},
        {"", std::nullopt},
        {" \t", std::nullopt},
        {std::nullopt, std::nullopt},
        {"\xff\xfe", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> text =
            c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(parseLanguage(text), c.expected) << c.text.value_or("<none>");
    }
    EXPECT_EQ(fromRawValue<AppLanguage>("EN"), std::nullopt);
}

TEST(LanguageParse, CommandLineOptions) {
    struct Case {
        Args arguments;
        std::optional<AppLanguage> expected;
    };
    const Case cases[] = {
        {{"quarrymap", "--lang"}, std::nullopt},
        {{"quarrymap", "--lang", "xx", "--lang=en"}, AppLanguage::en},
        {{"quarrymap", "-AppleLanguages", "fr"}, std::nullopt},
        {{"quarrymap", "-AppleLanguage", "fr"}, AppLanguage::fr},
        {{"quarrymap", "--lang", "system"}, AppLanguage::system},
        {{"quarrymap", "--lang="}, std::nullopt},
        // A value that does not parse is examined in its turn as an option.
        {{"--lang", "--lang=en"}, AppLanguage::en},
        {{"--scan", "10.0.0.1", "--lang=fr", "--lang", "en"}, AppLanguage::fr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseLanguageArguments(c.arguments), c.expected);
    }
}

TEST(LanguageResolve, SystemChoiceFollowsOptionsEnvironmentThenPreferences) {
    const Environment none;
    EXPECT_EQ(resolveLanguage(AppLanguage::system, {"de-DE", "en-US", "fr-FR"}, {}, none),
              AppLanguage::en);
    EXPECT_EQ(resolveLanguage(AppLanguage::system, {"de-DE"}, {}, none), AppLanguage::fr);
    EXPECT_EQ(resolveLanguage(AppLanguage::system, {}, {}, none), AppLanguage::fr);
    EXPECT_EQ(resolveLanguage(AppLanguage::system, {"en-US"}, {"q", "--lang", "fr"}, none),
              AppLanguage::fr);
    EXPECT_EQ(resolveLanguage(AppLanguage::system, {"fr"}, {"q", "--lang", "system"},
                              Environment{{"KETTLE_LANG", "english"}}),
              AppLanguage::en);
    EXPECT_EQ(resolveLanguage(AppLanguage::en, {"fr"}, {"q", "--lang", "fr"}, none),
              AppLanguage::en);
}

TEST(LanguageResolve, SystemPreferencesComeFromLocaleVariables) {
    EXPECT_EQ(systemPreferredLanguages({{"LANGUAGE", "de:en_GB:fr"}, {"LANG", "fr_FR.UTF-8"}}),
              (Args{"de", "en_GB", "fr", "fr_FR"}));
    EXPECT_EQ(systemPreferredLanguages(
                  {{"LC_ALL", "en_US.UTF-8@euro"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de"}}),
              Args{"en_US"});
    EXPECT_EQ(
        systemPreferredLanguages({{"LC_ALL", ""}, {"LC_MESSAGES", "C.UTF-8"}, {"LANG", "en"}}),
        Args{});
    EXPECT_EQ(systemPreferredLanguages({}), Args{});
}

TEST(LanguageDetect, CommandLineThenEnvironmentThenStoredChoice) {
    MemoryPreferencesStore stored;
    stored.setString(Localization::defaultsKey, "fr");
    EXPECT_EQ(detectLanguage({"q", "--lang", "system"}, {}, stored), AppLanguage::system);
    EXPECT_EQ(detectLanguage({"q"}, {{"KETTLE_LANG", "en"}}, stored), AppLanguage::en);
    EXPECT_EQ(detectLanguage({"q"}, {{"KETTLE_LANG", "klingon"}}, stored), AppLanguage::fr);
    EXPECT_EQ(detectLanguage({"q"}, {}, MemoryPreferencesStore()), AppLanguage::system);

    MemoryPreferencesStore wrongType;
    wrongType.setInteger(Localization::defaultsKey, 3);
    EXPECT_EQ(detectLanguage({"q"}, {}, wrongType), AppLanguage::system);
}

// The language follows the choice stored in the store the process starts with, and no other.
TEST(LocalizationStart, FollowsTheChoiceOfTheStoreItIsGiven) {
    if (parseLanguageArguments(Localization::processArguments()) ||
        Localization::processEnvironment().contains("KETTLE_LANG")) {
        GTEST_SKIP() << "the process names its language, which wins over a stored choice";
    }
    LanguageGuard restore(Localization::current());
    for (const AppLanguage stored : {AppLanguage::fr, AppLanguage::en}) {
        MemoryPreferencesStore store;
        store.setString(Localization::defaultsKey, std::string(rawValue(stored)));
        Localization::start(store);
        EXPECT_EQ(Localization::current(), stored);
    }
}

TEST(LocalizationSet, PersistsOnlyWhenAsked) {
    MemoryPreferencesStore store;
    Localization::set(AppLanguage::fr, store, false);
    EXPECT_FALSE(store.contains(Localization::defaultsKey));
    Localization::set(AppLanguage::en, store, true);
    EXPECT_EQ(store.string(Localization::defaultsKey), "en");
    EXPECT_EQ(Localization::current(), AppLanguage::en);
    Localization::set(AppLanguage::system, store, true);
    EXPECT_EQ(store.string(Localization::defaultsKey), "system");
}

TEST(LocalizationSet, TextsAreChosenAtEachCallOnAnyThread) {
    MemoryPreferencesStore store;
    Localization::set(AppLanguage::en, store, false);
    EXPECT_EQ(L("Bonjour", "Hello"), "Hello");
    EXPECT_EQ(label(AppLanguage::fr), "Français");
    Localization::set(AppLanguage::fr, store, false);
    EXPECT_EQ(L("Bonjour", "Hello"), "Bonjour");

    // Readers and a writer race; every text is one of the two, never torn.
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const auto text = L("Bonjour", "Hello");
                if (text != "Bonjour" && text != "Hello") {
                    ++odd;
                }
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        Localization::set(i % 2 ? AppLanguage::en : AppLanguage::fr, store, false);
    }
    stop = true;
    for (auto& t : readers) {
        t.join();
    }
    EXPECT_EQ(odd, 0);
    std::thread([&] { Localization::set(AppLanguage::en, store, false); }).join();
    EXPECT_EQ(L("Bonjour", "Hello"), "Hello");
    EXPECT_EQ(localeName(AppLanguage::fr), "fr_FR");
    EXPECT_EQ(localeName(AppLanguage::en), "en_US");
}

} // namespace
} // namespace quarry
