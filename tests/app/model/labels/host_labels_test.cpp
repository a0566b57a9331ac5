#include "app/model/labels/host_labels.h"

#include <gtest/gtest.h>

#include "app/model/host_fixtures.h"

namespace {

using namespace quarry;
using test::hostAt;

Host hostWithMac(std::string ip, std::optional<std::string> mac) {
    Host host = hostAt(std::move(ip));
    host.mac = std::move(mac);
    return host;
}

struct SetCase {
    const char* name;
    LabelTable before;
    Host host;
    std::optional<std::string> text;
    LabelTable after;
};

TEST(HostLabels, SetKeepsOneEntryPerDeviceUnderItsAnchor) {
    const Host macHost = hostWithMac("10.0.0.5", "AA:BB:CC:DD:EE:FF");
    const Host bareHost = hostWithMac("10.0.0.6", std::nullopt);
    const std::vector<SetCase> cases = {
        {"other MAC forms and the address collapse into the canonical key",
         {{"AA-BB-CC-DD-EE-FF", "old"},
          {"aabbccddeeff", "older"},
          {"10.0.0.5", "by ip"},
          {"10.0.0.9", "someone else"}},
         macHost,
         "Printer",
         {{"aa:bb:cc:dd:ee:ff", "Printer"}, {"10.0.0.9", "someone else"}}},
        {"every written form of a MAC, short groups and white space before it included",
         {{"a:b:c:d:e:f", "short groups"},
          {"A-B-C-D-E-F", "short and upper"},
          {"0A0B.0C0D.0E0F", "dotted"},
          {" 0a:0b:0c:0d:0e:0f", "a space before"},
          {"\t0a0b0c0d0e0f", "a tab before"},
          {"\u00a00A:0B:0C:0D:0E:0F", "a no-break space before"},
          {"0a:0b:0c:0d:0e:10", "another MAC"},
          {"b:b:c:d:e:f", "another first byte"},
          {"\u00a0B:B:C:D:E:F", "another, after white space"},
          {"10.0.0.9", "someone else"}},
         hostWithMac("10.0.0.8", "0a:0b:0c:0d:0e:0f"),
         "Camera",
         {{"0a:0b:0c:0d:0e:0f", "Camera"},
          {"0a:0b:0c:0d:0e:10", "another MAC"},
          {"b:b:c:d:e:f", "another first byte"},
          {"\u00a0B:B:C:D:E:F", "another, after white space"},
          {"10.0.0.9", "someone else"}}},
        {"no usable MAC: stored under the address", {}, bareHost, "NAS", {{"10.0.0.6", "NAS"}}},
        {"unparsable MAC counts as none",
         {},
         hostWithMac("10.0.0.7", "garbage"),
         "x",
         {{"10.0.0.7", "x"}}},
        {"MAC learnt later: the label moves to it",
         {{"10.0.0.5", "NAS"}},
         macHost,
         "NAS",
         {{"aa:bb:cc:dd:ee:ff", "NAS"}}},
        {"stored trimmed", {}, macHost, "  Salon \n", {{"aa:bb:cc:dd:ee:ff", "Salon"}}},
        {"blank text clears every form",
         {{"AA-BB-CC-DD-EE-FF", "old"}, {"10.0.0.5", "ip"}},
         macHost,
         " \n\t\u00a0",
         {}},
        {"nothing clears", {{"10.0.0.6", "NAS"}}, bareHost, std::nullopt, {}},
        {"clearing an unlabelled host changes nothing else",
         {{"10.0.0.9", "keep"}},
         bareHost,
         std::nullopt,
         {{"10.0.0.9", "keep"}}},
    };
    for (const auto& c : cases) {
        LabelTable labels = c.before;
        HostLabels::set(labels, c.text, c.host);
        EXPECT_EQ(labels, c.after) << c.name;
    }
}

// A label set by the user on 10.0.0.5, as it is stored, and taken whole by a reopened scan.
struct LabelCase {
    const char* name;
    std::string text;
    std::string stored;
};

void expectStoredAndReopened(const std::vector<LabelCase>& cases) {
    const Host host = hostWithMac("10.0.0.5", std::nullopt);
    for (const auto& c : cases) {
        LabelTable labels;
        HostLabels::set(labels, c.text, host);
        EXPECT_EQ(labels, (LabelTable{{"10.0.0.5", c.stored}})) << c.name;
        LabelTable reopened;
        EXPECT_EQ(HostLabels::mergeMissing(reopened, labels), (HostLabels::MergeOutcome{1, 0}))
            << c.name;
    }
}

// What the user may name a device, a saved scan of it may bring back: a longer text is cut at
// the bound, on a character, and a reopened scan takes the label whole.
TEST(HostLabels, ALabelTheUserSetsIsOneASavedScanBringsBack) {
    std::string accented;
    for (int i = 0; i < 1'200; ++i) {
        accented += "\xC3\xA9";
    }
    const std::vector<LabelCase> cases = {
        {"1,200 accented characters", accented,
         accented.substr(0, 2 * HostLabels::maxLabelCharacters)},
        {"the bound itself", std::string(HostLabels::maxLabelCharacters, 'x'),
         std::string(HostLabels::maxLabelCharacters, 'x')},
        {"spaces before the bound do not count", "   " + std::string(1'200, 'x'),
         std::string(HostLabels::maxLabelCharacters, 'x')},
        {"a cut that ends in a space is trimmed",
         std::string(HostLabels::maxLabelCharacters - 1, 'x') + "  tail",
         std::string(HostLabels::maxLabelCharacters - 1, 'x')},
    };
    expectStoredAndReopened(cases);
}

// The bound counts characters (code points) as a saved scan's reader does, and a cut never
// splits what a reader sees as one character.
TEST(HostLabels, ACutAtTheBoundNeverSplitsACharacter) {
    const auto times = [](std::size_t count, const std::string& text) {
        std::string repeated;
        for (std::size_t i = 0; i < count; ++i) {
            repeated += text;
        }
        return repeated;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";                    // U+1F600
    const std::string thumbsUp = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // with a skin tone
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";     // two regional letters
    const std::string accented = "e\xCC\x81";                        // e and a combining accent
    const std::string letters(HostLabels::maxLabelCharacters - 1, 'x');
    const std::vector<LabelCase> cases = {
        {"1,000 emoji", times(1'000, emoji), times(1'000, emoji)},
        {"1,200 emoji", times(1'200, emoji), times(1'000, emoji)},
        {"999 letters and an emoji", letters + emoji, letters + emoji},
        {"999 letters and an emoji with its skin tone", letters + thumbsUp, letters},
        {"999 letters and a flag", letters + flag, letters},
        {"999 letters and an accented letter of two", letters + accented, letters},
        {"998 letters and an accented letter of two", letters.substr(1) + accented + "tail",
         letters.substr(1) + accented},
        {"600 flags", times(600, flag), times(500, flag)},
    };
    expectStoredAndReopened(cases);
}

TEST(HostLabels, MergeAddsOnlyKeysTheUserDoesNotHave) {
    LabelTable labels{{"aa:bb:cc:dd:ee:ff", "mine"}};
    const LabelTable document{{"aa:bb:cc:dd:ee:ff", "theirs"}, {"10.0.0.9", "new"}};
    EXPECT_EQ(HostLabels::mergeMissing(labels, document), (HostLabels::MergeOutcome{1, 0}));
    EXPECT_EQ(labels, (LabelTable{{"aa:bb:cc:dd:ee:ff", "mine"}, {"10.0.0.9", "new"}}));
    EXPECT_EQ(HostLabels::mergeMissing(labels, document), (HostLabels::MergeOutcome{0, 0}));
}

TEST(HostLabels, MergeTakesNoLabelTooLongAndNoMoreThanTheTableHolds) {
    const std::string longest(HostLabels::maxLabelCharacters, 'x');
    // 1000 characters of two bytes each still fit; one more character does not.
    std::string accented;
    for (std::size_t i = 0; i < HostLabels::maxLabelCharacters; ++i) {
        accented += "\xC3\xA9";
    }
    LabelTable labels{{"10.0.0.1", "mine"}};
    const LabelTable document{{"10.0.0.2", longest},
                              {"10.0.0.3", longest + "x"},
                              {"10.0.0.4", accented},
                              {"10.0.0.5", accented + "\xC3\xA9"},
                              {std::string(65, '1'), "key too long"},
                              {"10.0.0.6", std::string(17 * 1024 * 1024, 'x')}};
    EXPECT_EQ(HostLabels::mergeMissing(labels, document), (HostLabels::MergeOutcome{2, 4}));
    EXPECT_EQ(labels.size(), 3u);
    EXPECT_TRUE(labels.contains("10.0.0.4"));

    // A hundred thousand short labels: the table stops growing at its bound, the rest is counted.
    LabelTable many;
    for (int i = 0; i < 100'000; ++i) {
        many.emplace("k" + std::to_string(i), "label " + std::to_string(i));
    }
    const auto outcome = HostLabels::mergeMissing(labels, many);
    EXPECT_EQ(outcome.added + outcome.refused, 100'000);
    EXPECT_GT(outcome.added, 10'000);
    std::size_t bytes = 0;
    for (const auto& [key, text] : labels) {
        bytes += key.size() + text.size();
    }
    EXPECT_LE(bytes, HostLabels::maxTableBytes);
    EXPECT_GT(bytes, HostLabels::maxTableBytes - 64);
}

TEST(HostLabels, OfHostsTakesListedDevicesUnderTheirAnchors) {
    const LabelTable labels{
        {"AA-BB-CC-DD-EE-FF", "printer"}, {"10.0.0.6", "nas"}, {"10.0.0.99", "not listed"}};
    // Two hosts with one MAC give one entry; the later one's label lookup wins.
    const std::vector<Host> hosts = {
        hostWithMac("10.0.0.5", "aa:bb:cc:dd:ee:ff"), hostWithMac("10.0.0.6", std::nullopt),
        hostWithMac("10.0.0.7", "AA:BB:CC:DD:EE:FF"), hostWithMac("10.0.0.8", std::nullopt)};
    EXPECT_EQ(HostLabels::ofHosts(labels, hosts),
              (LabelTable{{"aa:bb:cc:dd:ee:ff", "printer"}, {"10.0.0.6", "nas"}}));
}

} // namespace
