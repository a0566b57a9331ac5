#include "app/model/stored/favourite_ranges.h"

#include <gtest/gtest.h>

#include "support/language_guard.h"

namespace {

using namespace quarry;
using Ranges = std::vector<SavedRange>;

SavedRange fav(std::string range, std::optional<std::string> name = std::nullopt) {
    return {std::move(range), std::move(name)};
}

TEST(FavouriteRanges, SavingTrimsSpacesAndTabsAndChangesOnlyWhatDiffers) {
    Ranges ranges{fav("10.0.0.0/24")};
    EXPECT_FALSE(FavouriteRanges::contains(ranges, "192.168.1.0/24 "));
    EXPECT_TRUE(FavouriteRanges::setSaved(ranges, "192.168.1.0/24 \t", true));
    EXPECT_EQ(ranges, (Ranges{fav("10.0.0.0/24"), fav("192.168.1.0/24")}));
    EXPECT_TRUE(FavouriteRanges::contains(ranges, "192.168.1.0/24"));
    EXPECT_TRUE(FavouriteRanges::contains(ranges, "  192.168.1.0/24 "));
    EXPECT_FALSE(FavouriteRanges::contains(ranges, "192.168.1.0/24\n")) << "line breaks stay";
    // Saved already (another window saved it): saving again neither removes nor doubles it.
    EXPECT_FALSE(FavouriteRanges::setSaved(ranges, "192.168.1.0/24", true));
    EXPECT_EQ(ranges, (Ranges{fav("10.0.0.0/24"), fav("192.168.1.0/24")}));

    EXPECT_TRUE(FavouriteRanges::setSaved(ranges, "192.168.1.0/24", false));
    EXPECT_EQ(ranges, (Ranges{fav("10.0.0.0/24")}));
    EXPECT_FALSE(FavouriteRanges::setSaved(ranges, "192.168.1.0/24", false));

    for (const char* blank : {"", "  ", "\t"}) {
        EXPECT_FALSE(FavouriteRanges::setSaved(ranges, blank, true));
        EXPECT_FALSE(FavouriteRanges::contains(ranges, blank));
    }
    EXPECT_EQ(ranges, (Ranges{fav("10.0.0.0/24")}));
}

TEST(FavouriteRanges, RemoveAndRenameMatchTheTextExactly) {
    Ranges ranges{fav("10.0.0.0/24", "Office"), fav("10.0.0.0/24 "), fav("10.0.0.0/24")};
    FavouriteRanges::remove(ranges, "10.0.0.0/24");
    EXPECT_EQ(ranges, (Ranges{fav("10.0.0.0/24 ")}));

    ranges = {fav("172.16.0.0/12"), fav("192.168.1.0/24"), fav("10.0.0.0/8", "Home")};
    EXPECT_FALSE(FavouriteRanges::rename(ranges, "192.168.1.0/24 ", "x"));
    EXPECT_TRUE(FavouriteRanges::rename(ranges, "192.168.1.0/24", "  Alpha \n"));
    EXPECT_EQ(ranges, (Ranges{fav("172.16.0.0/12"), fav("192.168.1.0/24", "Alpha"),
                              fav("10.0.0.0/8", "Home")}));
    // A blank name shows the range again, and the favourite moves to the range's place.
    EXPECT_TRUE(FavouriteRanges::rename(ranges, "192.168.1.0/24", " "));
    EXPECT_EQ(ranges,
              (Ranges{fav("172.16.0.0/12"), fav("192.168.1.0/24"), fav("10.0.0.0/8", "Home")}));
    EXPECT_TRUE(FavouriteRanges::rename(ranges, "10.0.0.0/8", std::nullopt));
    EXPECT_EQ(ranges, (Ranges{fav("10.0.0.0/8"), fav("172.16.0.0/12"), fav("192.168.1.0/24")}));
}

TEST(FavouriteRanges, SortIgnoresCaseAndKeepsEqualTitlesInOrder) {
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        Ranges ranges{fav("1", "beta"), fav("2", "Alpha"), fav("3", "alpha"), fav("4", "Éole"),
                      fav("5", "")};
        FavouriteRanges::sort(ranges);
        // An empty name shows the range text, which sorts before letters.
        EXPECT_EQ(ranges, (Ranges{fav("5", ""), fav("2", "Alpha"), fav("3", "alpha"),
                                  fav("1", "beta"), fav("4", "Éole")}))
            << rawValue(language);
    }
}

} // namespace
