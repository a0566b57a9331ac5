#include "app/bonjour/bonjour_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quarry;
using namespace quarry::bonjour;

struct CleanCase {
    std::string raw;
    std::string type;
    std::string expected;
};

TEST(BonjourNames, CleanNameRules) {
    const std::vector<CleanCase> cases{
        {"  Office Printer  ", "_ipp._tcp", "Office Printer"},
        {"\u00a0\tOffice\u2003", "_ipp._tcp", "Office"}, // Unicode space separators
        {"Office\n", "_ipp._tcp", "Office\n"},           // line breaks stay
        {"A1B2C3D4E5F6@Living Room", "_raop._tcp", "Living Room"},
        {"Kitchen@Living Room", "_raop._tcp", "Living Room"},
        {"Kitchen@Living Room", "_sonos._tcp", "Living Room"},
        {"Kitchen@Living Room", "_airplay._tcp", "Kitchen@Living Room"},
        {"cafe@home", "_http._tcp", "home"},
        {"\uff21\uff11-_@TV", "_http._tcp", "TV"}, // full-width hex digits
        {"@Office", "_raop._tcp", "@Office"},
        {"Office@", "_raop._tcp", "Office@"},
        {"Office Printer [3F2A1B]", "_ipp._tcp", "Office Printer"},
        {"Office Printer [3F2A1B] (2)", "_ipp._tcp", "Office Printer [3F2A1B]"},
        {"Living-Room-TV-8d7f6e5c4b3a2910", "_airplay._tcp", "Living-Room-TV"},
        {"Living-Room-TV-8d7f6e5c4b3a291", "_airplay._tcp", "Living-Room-TV-8d7f6e5c4b3a291"},
        {"NAS (2)", "_smb._tcp", "NAS"},
        {"NAS (2) (3)", "_smb._tcp", "NAS"},
        {"NAS (\u0663)", "_smb._tcp", "NAS"}, // any decimal digit
        {"NAS(2)", "_smb._tcp", "NAS(2)"},
        {"NAS (2a)", "_smb._tcp", "NAS (2a)"},
        {" (2)", "_smb._tcp", "(2)"}, // trimmed first, so no counter is left
        {"", "_smb._tcp", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanName(c.raw, c.type), c.expected) << c.raw << " / " << c.type;
    }
}

TEST(BonjourNames, ModelHintTakesFirstKeyWithText) {
    const auto empty_then_md = TxtRecord::fromStrings({"model=", "md=X100"});
    EXPECT_EQ(modelHint(&empty_then_md), "X100");
    const auto only_ty = TxtRecord::fromStrings({"ty=Laser Printer"});
    EXPECT_EQ(modelHint(&only_ty), "Laser Printer");
    EXPECT_EQ(modelHint(nullptr), std::nullopt);
    // A bare key, a value that is not text and a key repeated later are passed over; keys
    // compare without case, as DNS-SD asks; values are not trimmed.
    const auto odd = TxtRecord::fromStrings({"model", "md=\xff\xfe", "MD=later", "AM= Mac "});
    EXPECT_EQ(modelHint(&odd), " Mac ");
    const auto none = TxtRecord::fromStrings({"=novalue", "path=/"});
    EXPECT_EQ(modelHint(&none), std::nullopt);
}

TEST(BonjourNames, GoogleCastFriendlyName) {
    const std::string raw = "Chromecast-8d7f6e5c4b3a2910e1f2a3b4c5d6e7f8";
    const auto fn = TxtRecord::fromStrings({"fn=Living Room TV", "md=Chromecast Ultra"});
    EXPECT_EQ(instanceName(raw, kGoogleCastType, &fn), "Living Room TV");
    const auto emptyFn = TxtRecord::fromStrings({"fn="});
    EXPECT_EQ(instanceName(raw, kGoogleCastType, &emptyFn), "Chromecast");
    EXPECT_EQ(instanceName(raw, "_http._tcp", &fn), "Chromecast");
}

TEST(BonjourNames, DeviceNameKey) {
    EXPECT_EQ(deviceNameKey("Salle de Réunion"), "salle-de-reunion");
    EXPECT_EQ(deviceNameKey("Salle de Re\u0301union"), "salle-de-reunion");
    EXPECT_EQ(deviceNameKey("L’Atelier"), "latelier");
    EXPECT_EQ(deviceNameKey("L'Atelier"), "latelier");
    EXPECT_EQ(deviceNameKey("Garçon ÉTÉ"), "garcon-ete");
    // Plain ASCII takes a shorter way to the same keys.
    EXPECT_EQ(deviceNameKey("Bureau 2 d'Anne"), "bureau-2-danne");
    EXPECT_EQ(deviceNameKey("MacBook-Pro_DE [1]"), "macbook-pro_de-[1]");
    EXPECT_EQ(deviceNameKey("host-12345"), "host-12345");
    EXPECT_EQ(deviceNameKey(""), "");
    // One non-ASCII character anywhere takes the whole name through Unicode's folding.
    EXPECT_EQ(deviceNameKey("Bureau d'Amélie"), "bureau-damelie");
}

TEST(BonjourNames, DisplayServiceAndTables) {
    EXPECT_EQ(displayService("Screen Sharing", false), "Partage d'écran");
    EXPECT_EQ(displayService("Partage d'écran", true), "Screen Sharing");
    EXPECT_EQ(displayService("SSH", true), "SSH");
    EXPECT_EQ(displayService("partage d'écran", true), "partage d'écran");
    EXPECT_EQ(identityPosition("_device-info._tcp"), 0);
    EXPECT_EQ(identityPosition("_ndi._tcp"), 24);
    EXPECT_EQ(identityPosition("_nfs._tcp"), 25);
    EXPECT_EQ(identityPosition("_spotify-connect._tcp"), 25);
    for (const auto& row : serviceTypes()) {
        EXPECT_EQ(isUdpType(row.type), row.type == "_osc._udp");
    }
}

} // namespace
