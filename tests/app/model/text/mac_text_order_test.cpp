#include "app/model/text/mac_text_order.h"

#include <QCollator>
#include <QString>

#include <gtest/gtest.h>

#include <random>

#include "app/model/text/text_collation.h"
#include "support/language_guard.h"

namespace {

using namespace quarry;

int sign(int value) {
    return (value > 0) - (value < 0);
}

// The keys must order exactly as the collator does, equal texts included: compare both on
// many MACs built from the characters that change the tokens (digits, letters, both cases).
TEST(MacTextOrder, OrdersAsTheNaturalCollation) {
    std::mt19937 random(12345);
    static constexpr std::string_view alphabet = "0123456789abcdefABCDEF";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::vector<std::string> macs = {"00:00:00:00:00:00", "0a:00:00:00:00:00", "a0:00:00:00:00:00",
                                     "99:00:00:00:00:00", "9a:00:00:00:00:00", "AA:bb:CC:dd:EE:ff",
                                     "aa:bb:cc:dd:ee:ff"};
    for (int i = 0; i < 400; ++i) {
        std::string mac;
        for (int group = 0; group < 6; ++group) {
            if (group > 0) {
                mac += ':';
            }
            // Mostly short texts that differ early, so the comparisons reach every token kind.
            mac += alphabet[pick(random) % (group < 2 ? alphabet.size() : 3)];
            mac += alphabet[pick(random)];
        }
        macs.push_back(mac);
    }
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        const QCollator collator = TextCollation::naturalOrder();
        for (std::size_t i = 0; i < macs.size(); ++i) {
            for (std::size_t j = i; j < macs.size(); j += 7) {
                const int expected = sign(collator.compare(QString::fromStdString(macs[i]),
                                                           QString::fromStdString(macs[j])));
                const auto a = *MacTextOrder::key(macs[i]);
                const auto b = *MacTextOrder::key(macs[j]);
                const int found = a < b ? -1 : (b < a ? 1 : 0);
                ASSERT_EQ(found, expected) << macs[i] << " vs " << macs[j];
            }
        }
    }
}

TEST(MacTextOrder, OtherFormsHaveNoKey) {
    for (const char* text :
         {"", "aa-bb-cc-dd-ee-ff", "aabb.ccdd.eeff", "aabbccddeeff", "aa:bb:cc:dd:ee:fg",
          "aa:bb:cc:dd:ee:f", "aa:bb:cc:dd:ee:ff ", "aa:bb:cc:dd:eeXff"}) {
        EXPECT_FALSE(MacTextOrder::key(text)) << text;
    }
}

} // namespace
