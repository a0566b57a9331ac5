#include "app/headless/headless_scan.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/headless/headless_scan_options.h"
#include "core/async/timeout.h"
#include "core/discovery/port_pass_probes.h"
#include "core/model/ipv4.h"
#include "core/model/target_file_parser.h"
#include "string_sink.h"
#include "support/bound_socket.h"
#include "support/fed_pipe.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

Host aliveHost(std::string ip) {
    Host host;
    host.ip = std::move(ip);
    host.status = Host::Status::alive;
    host.discoveredBy = Host::Discovery::icmp;
    return host;
}

// Scripted engine: the events to emit, the hosts' ports and banners behind the real port pass,
// and a record of what the command asked for. The probes run on the pass's thread, one at a
// time; the record is read once the command has returned.
struct FakeEngine {
    std::vector<ScanEvent> events;
    std::map<std::string, std::vector<int>> openPorts;
    std::map<std::string, std::string> banners;
    // Each probe and banner read waits this long before it answers.
    std::chrono::milliseconds answerAfter{0};

    std::vector<std::string> scannedAddresses;
    std::optional<ScanProfile> scannedProfile;
    std::vector<std::pair<std::string, std::vector<int>>> portProbes;
    std::vector<std::pair<std::string, std::vector<int>>> bannerReads;
    struct Window {
        int inFlight = 0;
        int widest = 0;
    };
    Window probing;
    Window reading;

    HeadlessScanServices services() {
        HeadlessScanServices s;
        s.scan = [this](const std::vector<std::string>& addresses, ScanProfile profile,
                        const HeadlessScanServices::EventHandler& onEvent) {
            scannedAddresses = addresses;
            scannedProfile = profile;
            for (const auto& event : events) {
                onEvent(event);
            }
        };
        PortPassProbes probes;
        probes.probePorts = [this](std::string ip, std::shared_ptr<const std::vector<int>> ports,
                                   int timeoutMs) -> asio::awaitable<std::vector<int>> {
            EXPECT_EQ(timeoutMs, 800);
            portProbes.emplace_back(ip, *ports);
            co_await answer(probing);
            auto open = openPorts.find(ip);
            co_return open == openPorts.end() ? std::vector<int>{} : open->second;
        };
        probes.readBanner =
            [this](std::string ip,
                   std::vector<int> ports) -> asio::awaitable<std::optional<std::string>> {
            bannerReads.emplace_back(ip, ports);
            co_await answer(reading);
            auto banner = banners.find(ip);
            co_return banner == banners.end() ? std::nullopt
                                              : std::optional<std::string>(banner->second);
        };
        s.portPass = PortPass(std::move(probes));
        return s;
    }

    asio::awaitable<void> answer(Window& window) {
        window.widest = std::max(window.widest, ++window.inFlight);
        if (answerAfter.count() > 0) {
            co_await async::sleepFor(answerAfter);
        }
        --window.inFlight;
    }
};

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome run(const Args& arguments, FakeEngine& engine) {
    StringSink out, err;
    int code = runHeadlessScan(arguments, out, err, engine.services());
    return {code, out.text(), err.text()};
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quarrymap-cli-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    fs::path path() const { return m_path; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path / name, std::ios::binary) << text;
        return (m_path / name).string();
    }

private:
    fs::path m_path;
};

TEST(HeadlessScan, RefusesBadInputBeforeScanningWithCode1) {
    TempDir dir;
    std::string notUtf8 = dir.write("latin1.txt", "10.0.0.1\n\xE9t\xE9\n");
    BoundSocket socket(dir.path() / "targets.sock");
    ASSERT_TRUE(socket.bound());
    std::string huge = dir.write("huge.txt", "");
    fs::resize_file(huge, 200'000'000); // sparse

    struct Case {
        Args arguments;
        std::string english;
        std::string french;
    };
    const std::string usageEn = [] {
        LanguageGuard g(AppLanguage::en);
        return headlessScanUsage();
    }();
    const std::string usageFr = [] {
        LanguageGuard g(AppLanguage::fr);
        return headlessScanUsage();
    }();
    const Case cases[] = {
        {{}, "Quarrymap: " + usageEn + "\n", "Quarrymap: " + usageFr + "\n"},
        {{"--quiet"}, "Quarrymap: " + usageEn + "\n", "Quarrymap: " + usageFr + "\n"},
        {{"-h"},
         "Quarrymap: Unknown option -h.\n\n" + usageEn + "\n",
         "Quarrymap: Option inconnue -h.\n\n" + usageFr + "\n"},
        {{"10.0.0.0/15"},
         "Quarrymap: Range too large (max 65,536 addresses).\n",
         "Quarrymap: Plage trop grande (max 65 536 adresses).\n"},
        {{"10.0.0.0/16,10.0.0.0/29"},
         "Quarrymap: Range too large (max 65,536 addresses).\n",
         "Quarrymap: Plage trop grande (max 65 536 adresses).\n"},
        {{"10.0.0.1,bogus", "--quiet"},
         "Quarrymap: Invalid range (item 2).\n",
         "Quarrymap: Plage invalide (élément 2).\n"},
        {{", ,"}, "Quarrymap: No address to probe.\n", "Quarrymap: Aucune adresse à sonder.\n"},
        {{"--input", (dir.path() / "missing.txt").string()},
         "Quarrymap: Could not read missing.txt: no such file or directory.\n",
         "Quarrymap: Impossible de lire missing.txt : fichier ou dossier introuvable.\n"},
        {{"--input", notUtf8},
         "Quarrymap: Could not read latin1.txt: it is not UTF-8 text.\n",
         "Quarrymap: Impossible de lire latin1.txt : ce n'est pas du texte UTF-8.\n"},
        {{"--input", (dir.path() / "targets.sock").string()},
         "Quarrymap: Could not read targets.sock: it is a socket, not a file.\n",
         "Quarrymap: Impossible de lire targets.sock : c'est un socket, pas un fichier.\n"},
        {{"--input", huge},
         "Quarrymap: Could not read huge.txt: the file is larger than 64\u00A0MiB.\n",
         "Quarrymap: Impossible de lire huge.txt : le fichier dépasse 64\u00A0Mio.\n"},
        {{"--input", "/dev/null"},
         "Quarrymap: The file contains no valid IP address, CIDR, or range.\n",
         "Quarrymap: Le fichier ne contient aucune adresse IP, CIDR ou plage valide.\n"},
        {{"--input", dir.path().string() + "/"},
         "Quarrymap: Could not read " + dir.path().string() + "/: it is a folder, not a file.\n",
         "Quarrymap: Impossible de lire " + dir.path().string() +
             "/ : c'est un dossier, pas un fichier.\n"},
    };
    for (AppLanguage language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        for (const auto& c : cases) {
            FakeEngine engine;
            Outcome outcome = run(c.arguments, engine);
            std::string expected = language == AppLanguage::en ? c.english : c.french;
            EXPECT_EQ(outcome.code, 1) << expected;
            EXPECT_EQ(outcome.err, expected);
            EXPECT_EQ(outcome.out, "");
            EXPECT_TRUE(engine.scannedAddresses.empty()) << expected;
        }
    }
}

TEST(HeadlessScan, TheLimitIsInclusiveAndCountsOverlapsTwice) {
    LanguageGuard english(AppLanguage::en);
    FakeEngine engine;
    EXPECT_EQ(run({"10.0.0.0-10.0.255.255", "--quiet"}, engine).code, 0);
    EXPECT_EQ(engine.scannedAddresses.size(), 65'536u);

    FakeEngine duplicate;
    EXPECT_EQ(run({"10.0.0.1,10.0.0.1", "--quiet"}, duplicate).code, 0);
    EXPECT_EQ(duplicate.scannedAddresses, (std::vector<std::string>{"10.0.0.1"}));
}

TEST(HeadlessScan, TheFileWinsOverTheRangeAndSkippedLinesAreCounted) {
    LanguageGuard english(AppLanguage::en);
    TempDir dir;
    std::string list = dir.write("list.txt", "10.0.0.9\nhost.example\n10.0.0.3,bad,worse\n");
    FakeEngine engine;
    engine.events = {HostEvent{aliveHost("10.0.0.3")}, DoneEvent{}};
    Outcome outcome = run({"192.168.1.0/24", "--input", list, "--format", "txt"}, engine);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(engine.scannedAddresses, (std::vector<std::string>{"10.0.0.3", "10.0.0.9"}));
    EXPECT_TRUE(outcome.err.starts_with("Quarrymap: 3 line(s) skipped\n"
                                        "Quarrymap: 2 address(es), standard profile\n"))
        << outcome.err;
    // The report names what was typed as the range.
    EXPECT_NE(outcome.out.find("192.168.1.0/24"), std::string::npos) << outcome.out;

    FakeEngine quiet;
    outcome = run({"--input", list, "--quiet"}, quiet);
    EXPECT_EQ(outcome.err, "");
}

// A list longer than a scan covers is scanned up to the cut, as the window imports it: the
// first 65,536 addresses, with a warning naming the line where reading stopped. The entries past
// it, refused or valid, are neither read nor counted as skipped.
TEST(HeadlessScan, AListTooLongIsScannedUpToTheCutWithTheLineNamed) {
    TempDir dir;
    std::string many;
    for (int i = 0; i < 65'536; ++i) {
        many += IPv4::string(0x0A000000u + static_cast<uint32_t>(i)) + "\n";
    }
    const std::string pastTheCut = "10.1.0.0\nbad\nworse\nworst\n10.9.0.0/30\n10.8.0.0/30\n";
    const auto warning = [](const std::string& english, const std::string& french) {
        return std::pair{"Warning: The list holds more than 65,536 addresses, the most one scan "
                         "covers: the first 65,536 were kept, and reading stopped at line " +
                             english + "; the rest was not read.\n",
                         "Avertissement : La liste compte plus de 65\u00A0536 adresses, le plus "
                         "qu'un scan couvre : les 65\u00A0536 premières sont gardées, et la "
                         "lecture s'est arrêtée à la ligne " +
                             french + " ; la suite n'a pas été lue.\n"};
    };
    const auto [cutAt65537En, cutAt65537Fr] = warning("65,537", "65\u00A0537");
    const auto [cutAt65538En, cutAt65538Fr] = warning("65,538", "65\u00A0538");
    const std::string openingEn = "Quarrymap: 65536 address(es), standard profile\n";
    const std::string openingFr = "Quarrymap : 65536 adresse(s), profil standard\n";
    const struct {
        std::string file;
        std::string english;
        std::string french;
    } cases[] = {
        {dir.write("long.txt", many + pastTheCut), cutAt65537En + openingEn,
         cutAt65537Fr + openingFr},
        {dir.write("junk-first.txt", "junk\n" + many + pastTheCut),
         "Quarrymap: 1 line(s) skipped\n" + cutAt65538En + openingEn,
         "Quarrymap: 1 ligne(s) ignorée(s)\n" + cutAt65538Fr + openingFr},
    };
    for (const auto& c : cases) {
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard guard(language);
            FakeEngine engine;
            Outcome outcome = run({"--input", c.file}, engine);
            EXPECT_EQ(outcome.code, 0) << outcome.err;
            EXPECT_TRUE(outcome.err.starts_with(language == AppLanguage::en ? c.english : c.french))
                << outcome.err;
            ASSERT_EQ(engine.scannedAddresses.size(), 65'536u) << c.file;
            EXPECT_EQ(engine.scannedAddresses.front(), "10.0.0.0");
            EXPECT_EQ(engine.scannedAddresses.back(), "10.0.255.255");
        }
        LanguageGuard english(AppLanguage::en);
        FakeEngine quiet;
        Outcome outcome = run({"--input", c.file, "--quiet"}, quiet);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.err, "") << "the warning is one of the lines --quiet silences";
        EXPECT_EQ(quiet.scannedAddresses.size(), 65'536u);
    }
}

// `--input /dev/stdin` fed by a program that writes on and on (a generator, `cat` of a huge
// list): the command reads up to the cut and scans, and the writer never has to write the
// megabytes past it.
TEST(HeadlessScan, APipedListIsReadOnlyUpToTheCut) {
    LanguageGuard english(AppLanguage::en);
    FedPipe pipe(consecutiveAddressLines(TargetFileParser::maxFileBytes + (16u << 20)));
    ASSERT_TRUE(pipe.open());
    FakeEngine engine;
    Outcome outcome = run({"--input", pipe.path(), "--format", "csv"}, engine);
    const std::uint64_t written = pipe.closeReadEnd();
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("Warning: The list holds more than 65,536 addresses, the "
                                        "most one scan covers: the first 65,536 were kept, and "
                                        "reading stopped at line 65,537; the rest was not read.\n"
                                        "Quarrymap: 65536 address(es), standard profile\n"))
        << outcome.err;
    ASSERT_EQ(engine.scannedAddresses.size(), 65'536u);
    EXPECT_EQ(engine.scannedAddresses.back(), "10.0.255.255");
    // 65,537 lines are under a mebibyte; the rest is what a read and the pipe hold at most.
    EXPECT_LT(written, 2u << 20) << "the writer was read past the cut";
}

TEST(HeadlessScan, MergesAliveHostsAndWritesProgressInEachLanguage) {
    Host named = aliveHost("10.0.0.10");
    named.discoveredBy.reset();
    named.hostname = "nas.lab";
    Host dead = aliveHost("10.0.0.5");
    dead.status = Host::Status::dead;

    FakeEngine engine;
    engine.events = {
        PhaseEvent{ScanPhase::discovery},
        HostEvent{aliveHost("10.0.0.10")},
        HostEvent{aliveHost("10.0.0.2")},
        HostEvent{dead},
        ProgressEvent{3, 3},
        SweepEvent{3, 2, 1, 4},
        WarningEvent{ScanWarning::arpEmpty()},
        PhaseEvent{ScanPhase::enrichment},
        HostEvent{named},
        WarningEvent{ScanWarning::arpEmpty()},
        DoneEvent{},
    };

    {
        LanguageGuard english(AppLanguage::en);
        Outcome outcome = run({"10.0.0.0/28", "--profile", "quick"}, engine);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(engine.scannedProfile, ScanProfile::quick);
        auto json = nlohmann::json::parse(outcome.out);
        ASSERT_EQ(json.size(), 2u);
        EXPECT_EQ(json[0]["ip"], "10.0.0.2"); // numeric order, not text order
        EXPECT_EQ(json[1]["ip"], "10.0.0.10");
        EXPECT_EQ(json[1]["hostname"], "nas.lab");
        EXPECT_TRUE(outcome.out.ends_with("]\n"));
        EXPECT_TRUE(engine.portProbes.empty());

        const std::string expected =
            "Quarrymap: 14 address(es), fast profile\n"
            "· Discovering devices\n"
            "· ICMP: 3 sent, 2 replies, 1 rejected by kernel · 4 ARP neighbors\n"
            "· Resolving names\n"
            "Warning: MAC addresses unavailable (empty ARP table)\n"
            "Warning: MAC addresses unavailable (empty ARP table)\n"
            "Quarrymap: 2 device(s) in ";
        EXPECT_TRUE(outcome.err.starts_with(expected)) << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with(" s\n")) << outcome.err;
    }
    {
        // French, and the summary keeps a point even under a French numeric locale.
        LanguageGuard french(AppLanguage::fr);
        Outcome outcome = run({"10.0.0.0/28", "--profile", "approfondi", "--ports", "22"}, engine);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        const std::string expected =
            "Quarrymap : 14 adresse(s), profil approfondi\n"
            "· Découverte des appareils\n"
            "· ICMP : 3 envoyés, 2 réponses, 1 rejetés par le noyau · 4 voisins ARP\n"
            "· Résolution des noms\n"
            "· Analyse de 1 port(s) sur 2 appareil(s)\n"
            "Avertissement : Adresses MAC indisponibles (table ARP vide)\n"
            "Avertissement : Adresses MAC indisponibles (table ARP vide)\n"
            "Quarrymap : 2 appareil(s) en ";
        EXPECT_TRUE(outcome.err.starts_with(expected)) << outcome.err;
        std::string summary = outcome.err.substr(outcome.err.rfind(" en ") + 4);
        EXPECT_NE(summary.find('.'), std::string::npos) << summary;
        EXPECT_EQ(summary.find(','), std::string::npos) << summary;
    }
}

TEST(HeadlessScan, TheIcmpWarningGivesItsLinuxHint) {
    for (AppLanguage language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        FakeEngine engine;
        engine.events = {WarningEvent{ScanWarning::icmpUnavailable()}, DoneEvent{}};
        Outcome outcome = run({"10.0.0.1"}, engine);
        const std::string warning = L("Avertissement : ", "Warning: ") +
                                    ScanWarning::icmpUnavailable().label() + "\n  " +
                                    ScanWarning::icmpUnavailable().detail() + "\n";
        EXPECT_NE(outcome.err.find(warning), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("net.ipv4.ping_group_range"), std::string::npos);
    }
}

TEST(HeadlessScan, PortScanAndBannersFollowTheProfileAndTheOptions) {
    LanguageGuard english(AppLanguage::en);
    auto engineWithHosts = [] {
        FakeEngine engine;
        Host withPorts = aliveHost("10.0.0.2");
        withPorts.openPorts = {80}; // cleared by a probe that finds nothing
        engine.events = {HostEvent{withPorts}, HostEvent{aliveHost("10.0.0.10")}, DoneEvent{}};
        engine.openPorts["10.0.0.10"] = {22, 80};
        engine.banners["10.0.0.10"] = "SSH-2.0-OpenSSH_9.2";
        return engine;
    };
    const std::vector<int> common = {22, 80, 443, 445, 548, 3389, 5900, 8080, 8443, 9100, 62078};

    struct Case {
        const char* name;
        Args arguments;
        std::optional<std::vector<int>> probed;
        bool bannersRead;
    };
    const Case cases[] = {
        {"deep probes the common ports and reads banners", {"--profile", "deep"}, common, true},
        {"deep with --ports probes those, no banner",
         {"--profile", "deep", "--ports", "22"},
         std::vector<int>{22},
         false},
        {"--banners brings them back",
         {"--profile", "deep", "--ports", "22", "--banners"},
         std::vector<int>{22},
         true},
        {"standard with --banners alone scans nothing", {"--banners"}, std::nullopt, false},
        {"standard with --ports", {"--ports", "80,22"}, std::vector<int>{22, 80}, false},
    };
    for (const auto& c : cases) {
        FakeEngine engine = engineWithHosts();
        Args arguments = {"10.0.0.0/28", "--quiet"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Outcome outcome = run(arguments, engine);
        ASSERT_EQ(outcome.code, 0) << c.name;
        auto json = nlohmann::json::parse(outcome.out);
        ASSERT_EQ(json.size(), 2u) << c.name;
        if (!c.probed) {
            EXPECT_TRUE(engine.portProbes.empty()) << c.name;
            EXPECT_EQ(json[0]["openPorts"], nlohmann::json({80})) << c.name;
            continue;
        }
        // Started in text order of their addresses.
        ASSERT_EQ(engine.portProbes.size(), 2u) << c.name;
        EXPECT_EQ(engine.portProbes[0].first, "10.0.0.10") << c.name;
        EXPECT_EQ(engine.portProbes[1].first, "10.0.0.2") << c.name;
        EXPECT_EQ(engine.portProbes[0].second, *c.probed) << c.name;
        EXPECT_EQ(json[0]["openPorts"], nlohmann::json::array()) << c.name;
        EXPECT_EQ(json[1]["openPorts"], nlohmann::json({22, 80})) << c.name;
        // Banners only for hosts with a web or SSH port open, from those ports.
        using Reads = decltype(engine.bannerReads);
        const Reads reads = c.bannersRead ? Reads{{"10.0.0.10", {22, 80}}} : Reads{};
        EXPECT_EQ(engine.bannerReads, reads) << c.name;
        EXPECT_EQ(json[1].contains("serviceTitle") && !json[1]["serviceTitle"].is_null(),
                  c.bannersRead)
            << c.name;
    }
}

// The pass of the window: six hosts at a time, and a banner read only where a web or SSH port
// is open, from those ports alone.
TEST(HeadlessScan, ProbesSixHostsAtOnceAndReadsBannersFromTheWebAndSSHPorts) {
    LanguageGuard english(AppLanguage::en);
    FakeEngine engine;
    engine.answerAfter = std::chrono::milliseconds(5);
    const std::vector<std::vector<int>> portsByKind = {{22, 3389}, {3389}, {8080}, {}};
    const std::vector<std::vector<int>> readByKind = {{22}, {}, {8080}, {}};
    for (int i = 1; i <= 20; ++i) {
        const std::string ip = "10.0.0." + std::to_string(i);
        engine.events.emplace_back(std::in_place_type<HostEvent>, aliveHost(ip));
        engine.openPorts[ip] = portsByKind[static_cast<std::size_t>(i % 4)];
        engine.banners[ip] = "title of " + ip; // whatever is read gives a text
    }
    engine.events.push_back(DoneEvent{});

    Outcome outcome = run({"10.0.0.0/27", "--profile", "deep", "--quiet"}, engine);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(engine.portProbes.size(), 20u);
    EXPECT_EQ(engine.probing.widest, static_cast<int>(PortPass::width));
    EXPECT_EQ(engine.reading.widest, static_cast<int>(PortPass::width));

    std::map<std::string, std::vector<int>> reads(engine.bannerReads.begin(),
                                                  engine.bannerReads.end());
    EXPECT_EQ(reads.size(), engine.bannerReads.size()) << "one read per host";
    const auto json = nlohmann::json::parse(outcome.out);
    ASSERT_EQ(json.size(), 20u);
    for (const auto& row : json) {
        const std::string ip = row.at("ip");
        const auto kind = static_cast<std::size_t>(std::stoi(ip.substr(ip.rfind('.') + 1)) % 4);
        EXPECT_EQ(row.at("openPorts"), nlohmann::json(portsByKind[kind])) << ip;
        const bool read = !readByKind[kind].empty();
        EXPECT_EQ(reads.contains(ip), read) << ip;
        if (read) {
            EXPECT_EQ(reads[ip], readByKind[kind]) << ip;
            EXPECT_EQ(row.value("serviceTitle", nlohmann::json()), "title of " + ip) << ip;
        } else {
            EXPECT_TRUE(row.value("serviceTitle", nlohmann::json()).is_null()) << ip;
        }
    }
}

TEST(HeadlessScan, RendersEveryFormatWhenNothingAnswered) {
    LanguageGuard english(AppLanguage::en);
    struct Case {
        const char* format;
        std::string expected;
    };
    const Case cases[] = {
        {"json", "[]\n"},
        {"csv", "IP,Label,Hostname,MAC,Vendor,RTT (ms),TTL,Open Ports,NetBIOS Name,Workgroup,"
                "Service Title,Status\n"},
        {"ip-port", ""},
    };
    for (const auto& c : cases) {
        FakeEngine engine;
        engine.events = {DoneEvent{}};
        Outcome outcome = run({"10.0.0.1", "--format", c.format}, engine);
        EXPECT_EQ(outcome.code, 0) << c.format;
        EXPECT_EQ(outcome.out, c.expected) << c.format;
        EXPECT_TRUE(outcome.err.find("Quarrymap: 0 device(s) in ") != std::string::npos)
            << outcome.err;
    }
}

// The report's range line once read the input path even when only a range was typed.
TEST(HeadlessScan, TextReportWithATypedRangeNamesIt) {
    LanguageGuard english(AppLanguage::en);
    FakeEngine engine;
    engine.events = {HostEvent{aliveHost("10.0.0.2")}, DoneEvent{}};
    Outcome outcome = run({"10.0.0.0/30", "--format", "txt", "--quiet"}, engine);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_NE(outcome.out.find("\nRange: 10.0.0.0/30\n"), std::string::npos) << outcome.out;
}

TEST(HeadlessScan, WritesTheOutputFileWholeAndQuietly) {
    LanguageGuard english(AppLanguage::en);
    TempDir dir;
    std::string target = dir.write("out.json", "an older, longer file that must go away\n");
    FakeEngine engine;
    engine.events = {HostEvent{aliveHost("10.0.0.2")}, DoneEvent{}};
    Outcome outcome = run({"10.0.0.2", "--quiet", "--output", target}, engine);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    std::ifstream file(target);
    auto json = nlohmann::json::parse(file);
    EXPECT_EQ(json.at(0).at("ip"), "10.0.0.2");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(HeadlessScan, RuntimeFailuresEndWithCode2AfterTheScan) {
    TempDir dir;
    for (AppLanguage language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        bool english = language == AppLanguage::en;

        FakeEngine engine;
        engine.events = {DoneEvent{}};
        Outcome outcome =
            run({"10.0.0.2", "--quiet", "--output", (dir.path() / "no/such/dir.json").string()},
                engine);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_FALSE(engine.scannedAddresses.empty()); // the whole scan ran first
        EXPECT_TRUE(outcome.err.starts_with(english ? "Quarrymap: Could not write file: "
                                                    : "Quarrymap: Écriture impossible : "))
            << outcome.err;

        // A reader that went away, as with `| head`.
        StringSink closed, err;
        closed.refuseWith = EPIPE;
        int code = runHeadlessScan(Args{"10.0.0.2"}, closed, err, engine.services());
        EXPECT_EQ(code, 2);
        EXPECT_EQ(err.text().find(english ? "device(s)" : "appareil(s)"), std::string::npos)
            << "no summary after a failed write: " << err.text();
        EXPECT_NE(err.text().find(english
                                      ? "Quarrymap: Could not write to standard output: "
                                      : "Quarrymap: Écriture sur la sortie standard impossible : "),
                  std::string::npos)
            << err.text();
    }
}

} // namespace
} // namespace quarry
