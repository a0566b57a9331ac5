#include "app/updater/app_version.h"

#include <QTemporaryDir>

#include <fstream>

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

// A copy runs from <folder>/bin; bundle.json holds the given text, or is absent.
TEST(AppVersion, RunningCopyReadsOnlyItsOwnBundle) {
    // The test itself runs from the build tree, with the compiled-in version.
    const std::string compiledIn = AppVersion::current().line();
    struct Case {
        const char* name;
        const char* folder;
        std::optional<std::string> info;
        std::string line;
    };
    const Case cases[] = {
        {"own bundle", "Quarrymap.app",
         R"({"CFBundleIdentifier":"net.tallowfen.quarrymap","CFBundleShortVersionString":"1.4.2",)"
         R"("CFBundleVersion":"77"})",
         "Quarrymap 1.4.2 (77)"},
        {"foreign identifier", "Quarrymap.app",
         R"({"CFBundleIdentifier":"org.example.other","CFBundleShortVersionString":"1.4.2"})",
         "Quarrymap 0.0.0"},
        {"no identifier", "Quarrymap.app", R"({"CFBundleShortVersionString":"1.4.2"})",
         "Quarrymap 0.0.0"},
        {"damaged file", "Quarrymap.app", R"({"CFBundleIdentifier":"net.tallowfen.quarrymap",)",
         "Quarrymap 0.0.0"},
        {"no bundle.json", "Quarrymap.app", std::nullopt, compiledIn},
        {"not a bundle", "usr",
         R"({"CFBundleIdentifier":"net.tallowfen.quarrymap","CFBundleShortVersionString":"1.4.2"})",
         compiledIn},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::filesystem::path root =
            std::filesystem::path(dir.path().toStdString()) / c.folder;
        std::filesystem::create_directories(root / "bin");
        if (c.info) {
            std::ofstream(root / "bundle.json") << *c.info;
        }
        EXPECT_EQ(AppVersion::ofExecutableFolder(root / "bin").line(), c.line) << c.name;
    }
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
