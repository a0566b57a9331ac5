#include "app/model/host_labels.h"

#include <gtest/gtest.h>

#include "host_fixtures.h"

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

TEST(HostLabels, MergeAddsOnlyKeysTheUserDoesNotHave) {
    LabelTable labels{{"aa:bb:cc:dd:ee:ff", "mine"}};
    const LabelTable document{{"aa:bb:cc:dd:ee:ff", "theirs"}, {"10.0.0.9", "new"}};
    EXPECT_EQ(HostLabels::mergeMissing(labels, document), 1);
    EXPECT_EQ(labels, (LabelTable{{"aa:bb:cc:dd:ee:ff", "mine"}, {"10.0.0.9", "new"}}));
    EXPECT_EQ(HostLabels::mergeMissing(labels, document), 0);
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
