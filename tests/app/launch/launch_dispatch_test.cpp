#include "app/launch/launch_dispatch.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace quarry {
namespace {

using Args = std::vector<std::string>;
using Kind = LaunchMode::Kind;

LaunchMode scanWith(Args arguments) {
    return {Kind::scan, std::move(arguments), {}, {}};
}
LaunchMode selfTest() {
    return {Kind::selfTest, {}, {}, {}};
}
LaunchMode snapshotOf(std::string path, std::string view) {
    return {Kind::snapshot, {}, std::move(path), std::move(view)};
}

struct DispatchCase {
    const char* name;
    Args launchArguments;
    LaunchMode expected;
};

TEST(LaunchDispatch, ChoosesTheModeByPrecedence) {
    const std::vector<DispatchCase> cases = {
        {"nothing", {}, {}},
        {"a document", {"scan.quarrydoc"}, {}},
        {"self-test wins over scan", {"--self-test", "--scan", "10.0.0.1"}, selfTest()},
        {"scan after self-test still self-test", {"--scan", "1.2.3.4", "--self-test"}, selfTest()},
        {"scan takes only what follows it",
         {"--snapshot", "a.png", "--scan", "10.0.0.1"},
         scanWith({"10.0.0.1"})},
        {"scan last", {"--lang", "fr", "--scan"}, scanWith({})},
        {"the first scan counts", {"--scan", "--scan", "x"}, scanWith({"--scan", "x"})},
        {"snapshot alone", {"--snapshot"}, snapshotOf("/tmp/quarrymap.png", "results")},
        {"snapshot then view",
         {"--snapshot", "--view", "about"},
         snapshotOf("/tmp/quarrymap.png", "about")},
        {"view before snapshot",
         {"--view", "help", "--snapshot", "out.png"},
         snapshotOf("out.png", "help")},
        {"view last", {"--snapshot", "x.png", "--view"}, snapshotOf("x.png", "results")},
        {"view name kept as it stands",
         {"--snapshot", "x.png", "--view", "-odd"},
         snapshotOf("x.png", "-odd")},
        {"attached forms are not switches", {"--scan=10.0.0.1", "--self-test=1"}, {}},
        {"case matters", {"--SCAN", "--Self-Test"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LaunchDispatch::decide(c.launchArguments), c.expected) << c.name;
    }
}

TEST(LaunchDispatch, FindsTheFirstPositionalArgument) {
    const std::vector<std::pair<Args, std::optional<std::string>>> cases = {
        {{}, std::nullopt},
        {{"a.quarrydoc", "b.quarrydoc"}, "a.quarrydoc"},
        {{"--lang", "fr", "~/x.quarrydoc"}, "~/x.quarrydoc"},
        {{"--lang=fr", "path"}, "path"},
        {{"-AppleLanguages", "(fr)", "path"}, "path"},
        {{"-AppleLanguage", "fr", "path"}, "path"},
        {{"--view", "help", "path"}, "path"},
        {{"-x"}, std::nullopt},
        {{"--lang"}, std::nullopt},
        // The value of an option that is not known to take one is seen as positional.
        {{"--profile", "deep", "path"}, "deep"},
    };
    for (const auto& [arguments, expected] : cases) {
        EXPECT_EQ(LaunchDispatch::firstPositionalArgument(arguments), expected)
            << ::testing::PrintToString(arguments);
    }
}

TEST(LaunchDispatch, OpensTheFirstPositionalPathEvenWhenNothingIsThere) {
    QTemporaryDir home;
    QTemporaryDir work;
    ASSERT_TRUE(home.isValid() && work.isValid());
    const std::filesystem::path homePath = home.path().toStdString();
    const std::filesystem::path workPath = work.path().toStdString();
    std::ofstream(homePath / "saved.quarrydoc") << "{}";
    std::ofstream(workPath / "here.json") << "{}";
    std::filesystem::create_symlink(workPath / "gone", workPath / "dangling");

    const auto open = [&](Args arguments) {
        return LaunchDispatch::documentToOpen(arguments, homePath, workPath);
    };
    EXPECT_EQ(open({"--lang", "en", "~/saved.quarrydoc"}), homePath / "saved.quarrydoc");
    EXPECT_EQ(open({"here.json"}), workPath / "here.json");
    EXPECT_EQ(open({(workPath / "here.json").string()}), workPath / "here.json");
    // Only the first positional argument counts, even when it names nothing: the open then
    // says why.
    EXPECT_EQ(open({"missing.quarrydoc", "here.json"}), workPath / "missing.quarrydoc");
    EXPECT_EQ(open({"dangling"}), workPath / "dangling");
    EXPECT_EQ(open({"--view", "here.json"}), std::nullopt);
    EXPECT_EQ(open({}), std::nullopt);
}

TEST(LaunchDispatch, NeedsADisplayOrAPlatformWithoutOne) {
    const std::vector<std::pair<Environment, bool>> cases = {
        {{}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}}, false},
    };
    for (const auto& [environment, expected] : cases) {
        EXPECT_EQ(LaunchDispatch::hasDisplay(environment), expected);
    }
}

} // namespace
} // namespace quarry
