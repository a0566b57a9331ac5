#include "app/app_version.h"

#include <gtest/gtest.h>

namespace quarry {
namespace {

TEST(AppVersion, CleansDeclaredValues) {
    using nlohmann::json;
    struct Case {
        json info;
        const char* line;
    };
    const Case cases[] = {
        {{{"CFBundleShortVersionString", "0.9.0"}, {"CFBundleVersion", "42"}},
         "Quarrymap 0.9.0 (42)"},
        {{{"CFBundleShortVersionString", "0.9.0"}}, "Quarrymap 0.9.0"},
        {{{"CFBundleShortVersionString", "0.9.0"}, {"CFBundleVersion", " 42\n"}},
         "Quarrymap 0.9.0 (42)"},
        {{{"CFBundleShortVersionString", "0.9.0"}, {"CFBundleVersion", "   "}}, "Quarrymap 0.9.0"},
        {{{"CFBundleShortVersionString", "0.9.0"}, {"CFBundleVersion", "@BUILD@"}},
         "Quarrymap 0.9.0"},
        {{{"CFBundleShortVersionString", 9}, {"CFBundleVersion", ""}}, "Quarrymap 0.0.0"},
        {json::array(), "Quarrymap 0.0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppVersion::fromInfo(&c.info).line(), c.line) << c.info.dump();
    }
    EXPECT_EQ(AppVersion::fromInfo(nullptr).line(), "Quarrymap 0.0.0");
    EXPECT_EQ(AppVersion::current().shortVersion, "0.9.0");
}

TEST(AppVersion, SwitchMatchesOnlyExactArguments) {
    EXPECT_TRUE(AppVersion::isRequested({"quarrymap", "--scan", "10.0.0.1", "--output", "-v"}));
    EXPECT_TRUE(AppVersion::isRequested({"quarrymap", "--version"}));
    EXPECT_FALSE(AppVersion::isRequested({"quarrymap", "--verbose", "-V", "--version=1"}));
    AppVersion::runIfRequested({"quarrymap", "--scan", "10.0.0.1"});
    EXPECT_EXIT(AppVersion::runIfRequested({"quarrymap", "-v"}), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace quarry
