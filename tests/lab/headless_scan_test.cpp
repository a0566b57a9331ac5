// The `quarrymap --scan` executable itself, run as a child process inside the scanner
// namespace against the lab's peers, in every profile and output format.
#include "lab/lab_env.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace quarry::lab {
namespace {

using Args = std::vector<std::string>;
const std::string kLabRange = "10.77.1.0/24,10.77.2.0/24";

struct ProgramRun {
    int exitCode = -1; // -1: ended by a signal (see signal) or not run
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs the program with `arguments`, reading its standard output and error to the end. With
// `closedStdout`, its standard output is a pipe whose reader has already gone.
ProgramRun runQuarrymap(const Args& arguments, bool closedStdout = false) {
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        return {};
    }
    std::vector<std::string> argvText = {QUARRYMAP_BINARY};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argvText) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // Never the user's preferences; the language comes from the arguments.
        setenv("XDG_CONFIG_HOME", "/nonexistent-quarrymap-test", 1);
        unsetenv("KETTLE_LANG");
        signal(SIGPIPE, SIG_DFL); // as a shell would start it
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    if (closedStdout) {
        close(outPipe[0]);
        outPipe[0] = -1;
    }

    ProgramRun run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::vector<pollfd> fds;
    while (true) {
        fds.clear();
        if (outPipe[0] >= 0) {
            fds.push_back({outPipe[0], POLLIN, 0});
        }
        if (errPipe[0] >= 0) {
            fds.push_back({errPipe[0], POLLIN, 0});
        }
        if (fds.empty()) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL); // our own child, by its pid
            break;
        }
        if (poll(fds.data(), fds.size(), 1000) <= 0) {
            continue;
        }
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            char buffer[8192];
            ssize_t n = read(p.fd, buffer, sizeof buffer);
            bool isOut = p.fd == outPipe[0];
            if (n > 0) {
                (isOut ? run.out : run.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(p.fd);
                (isOut ? outPipe[0] : errPipe[0]) = -1;
            }
        }
    }
    for (int fd : {outPipe[0], errPipe[0]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

ProgramRun scanLab(const std::string& profile, const std::string& format, Args extra = {}) {
    Args arguments = {"--scan",   kLabRange, "--profile", profile,
                      "--format", format,    "--lang",    "en"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runQuarrymap(arguments);
}

// What one device of the lab is, as every output format must show it.
struct Device {
    std::string ip;
    std::optional<int> ttl = {};              // echo replies; absent for ARP- or TCP-only hosts
    std::optional<std::string> mac = {};      // exact, when the lab fixes it
    bool hasMac = false;                      // some MAC (the lab's random ones)
    std::optional<std::string> vendor = {};   // a part of the vendor name
    std::optional<std::string> role = {};     // "gateway", "thisMac"
    std::optional<std::string> hostname = {}; // reverse DNS
    std::optional<std::string> netbios = {};  // name and workgroup, standard and deep only
    std::optional<std::string> workgroup = {};
    std::vector<int> deepPorts = {};           // open among the common ports
    std::optional<std::string> deepTitle = {}; // web title or SSH greeting (its start), deep
    std::optional<std::string> deviceType = {};
};

const std::vector<Device>& labDevices() {
    static const std::vector<Device> devices = {
        {.ip = "10.77.1.1", .ttl = 64, .hasMac = true, .role = "gateway"},
        {.ip = "10.77.1.10", .role = "thisMac"},
        {.ip = "10.77.1.11", .ttl = 64, .hasMac = true, .hostname = "host1.lab.test"},
        {.ip = "10.77.1.12", .ttl = 64, .hasMac = true},
        {.ip = "10.77.1.13", .ttl = 128, .hasMac = true},
        {.ip = "10.77.1.14", .ttl = 255, .hasMac = true},
        {.ip = "10.77.1.15", .hasMac = true}, // drops ping: the neighbour table vouches
        // The connection probes' peers drop ping and answer ARP (peers.d/20-probes.sh).
        {.ip = "10.77.1.21", .hasMac = true, .netbios = "LABPC-21", .workgroup = "LABGROUP"},
        {.ip = "10.77.1.22",
         .hasMac = true,
         .hostname = "web.lab.test",
         .deepPorts = {22, 80, 443},
         .deepTitle = "Lab HTTPS Console"},
        {.ip = "10.77.1.23", .hasMac = true, .deepPorts = {22}, .deepTitle = "SSH-2.0-OpenSSH_"},
        {.ip = "10.77.1.26", .hasMac = true, .deepPorts = {22, 80, 443, 445}},
        // The pipeline's peer: an Intel MAC, drops ping, accepts TCP on 445.
        {.ip = "10.77.1.60",
         .mac = "00:1b:21:77:01:60",
         .hasMac = true,
         .vendor = "Intel",
         .deepPorts = {445}},
        // This block's peers drop ping too (peers.d/50-cli.sh).
        {.ip = "10.77.1.50",
         .mac = "00:1b:a9:50:00:50",
         .hasMac = true,
         .vendor = "Brother",
         .deepPorts = {80, 9100},
         .deepTitle = "Quarry Lab Printer",
         .deviceType = "printer"},
        {.ip = "10.77.1.51",
         .mac = "dc:a6:32:51:00:51",
         .hasMac = true,
         .vendor = "Raspberry Pi",
         .deepPorts = {22},
         .deepTitle = "SSH-2.0-OpenSSH_9.2p1 QuarryLab"},
    };
    return devices;
}

// Beyond the router, silent to ping: found by the TCP fallback only (standard and deep).
const Device kRoutedDevice = {.ip = "10.77.2.10", .deepPorts = {445}};

std::vector<Device> expectedDevices(const std::string& profile) {
    std::vector<Device> devices = labDevices();
    if (profile != "quick") {
        devices.push_back(kRoutedDevice);
    }
    return devices;
}

// One row of an output, whatever the format it was read from.
struct Record {
    std::optional<std::string> mac, vendor, role, title, deviceType, ttl;
    std::vector<int> ports;
    std::optional<std::string> hostname, netbios, workgroup;
};

void expectDevice(const Device& device, const Record& record, const std::string& profile,
                  const std::string& format) {
    const std::string where = device.ip + " (" + profile + ", " + format + ")";
    if (device.ttl) {
        EXPECT_EQ(record.ttl, std::to_string(*device.ttl)) << where;
    }
    if (device.mac) {
        EXPECT_EQ(record.mac, device.mac) << where;
    } else if (device.hasMac) {
        EXPECT_TRUE(record.mac && !record.mac->empty()) << where;
    } else if (device.ip == kRoutedDevice.ip) {
        EXPECT_FALSE(record.mac && !record.mac->empty()) << where << ": MAC of a routed host";
    }
    if (device.vendor) {
        EXPECT_NE(record.vendor.value_or("").find(*device.vendor), std::string::npos) << where;
    }
    if (device.role && format != "csv") { // the CSV has no role column
        EXPECT_EQ(record.role, device.role) << where;
    }
    if (device.hostname) {
        EXPECT_EQ(record.hostname, device.hostname) << where;
    }
    bool netbios = profile != "quick";
    if (device.netbios) {
        EXPECT_EQ(record.netbios, netbios ? device.netbios : std::nullopt) << where;
        EXPECT_EQ(record.workgroup, netbios ? device.workgroup : std::nullopt) << where;
    }
    bool deep = profile == "deep";
    EXPECT_EQ(record.ports, deep ? device.deepPorts : std::vector<int>{}) << where;
    if (deep && device.deepTitle) {
        EXPECT_TRUE(record.title && record.title->starts_with(*device.deepTitle))
            << where << ": " << record.title.value_or("(none)");
    } else if (!deep) {
        EXPECT_FALSE(record.title) << where;
    }
    if (device.deviceType && format == "json") {
        EXPECT_EQ(record.deviceType, device.deviceType) << where;
    }
}

std::optional<std::string> textField(const nlohmann::json& row, const char* key) {
    if (!row.contains(key) || row[key].is_null()) {
        return std::nullopt;
    }
    return row[key].is_string() ? row[key].get<std::string>() : row[key].dump();
}

std::map<std::string, Record> recordsFromJson(const std::string& text) {
    std::map<std::string, Record> records;
    for (const auto& row : nlohmann::json::parse(text)) {
        Record r{textField(row, "mac"),
                 textField(row, "vendor"),
                 textField(row, "role"),
                 textField(row, "serviceTitle"),
                 textField(row, "deviceType"),
                 textField(row, "ttl"),
                 row.at("openPorts").get<std::vector<int>>(),
                 textField(row, "hostname"),
                 textField(row, "netbiosName"),
                 textField(row, "workgroup")};
        records[row.at("ip").get<std::string>()] = r;
    }
    return records;
}

// RFC 4180 cells: quoted cells may hold commas and doubled quotes.
std::vector<std::string> csvCells(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

std::map<std::string, Record> recordsFromCsv(const std::string& text) {
    std::map<std::string, Record> records;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "IP,Label,Hostname,MAC,Vendor,RTT (ms),TTL,Open Ports,NetBIOS Name,"
                    "Workgroup,Service Title,Status");
    auto present = [](const std::string& cell) {
        return cell.empty() ? std::nullopt : std::optional<std::string>(cell);
    };
    while (std::getline(lines, line)) {
        std::vector<std::string> c = csvCells(line);
        EXPECT_EQ(c.size(), 12u) << line;
        if (c.size() != 12) {
            continue;
        }
        Record r{present(c[3]), present(c[4]), std::nullopt, present(c[10]),
                 std::nullopt,  present(c[6]), {},           present(c[2]),
                 present(c[8]), present(c[9])};
        std::istringstream ports(c[7]);
        for (std::string port; std::getline(ports, port, ';');) {
            r.ports.push_back(std::stoi(port));
        }
        EXPECT_EQ(c[11], "alive") << line;
        records[c[0]] = r;
    }
    return records;
}

void checkOutput(const std::string& profile, const std::string& format, const ProgramRun& run) {
    ASSERT_EQ(run.exitCode, 0) << profile << " " << format << "\n" << run.err;
    const std::vector<Device> expected = expectedDevices(profile);

    if (format == "json" || format == "csv") {
        auto records = format == "json" ? recordsFromJson(run.out) : recordsFromCsv(run.out);
        for (const Device& device : expected) {
            auto record = records.find(device.ip);
            ASSERT_NE(record, records.end())
                << device.ip << " missing (" << profile << ", " << format << ")\n"
                << run.out;
            expectDevice(device, record->second, profile, format);
        }
        if (profile == "quick") {
            EXPECT_EQ(records.count(kRoutedDevice.ip), 0u) << "quick has no TCP fallback";
        }
        // Nothing of the lab's silent, unused addresses.
        EXPECT_EQ(records.count("10.77.1.200"), 0u);
    } else if (format == "ip-port") {
        std::set<std::string> lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) {
            lines.insert(line);
        }
        for (const Device& device : expected) {
            for (int port : device.deepPorts) {
                EXPECT_EQ(lines.count(device.ip + ":" + std::to_string(port)),
                          profile == "deep" ? 1u : 0u)
                    << device.ip << ":" << port << " (" << profile << ")";
            }
        }
        if (profile != "deep") {
            EXPECT_EQ(run.out, "");
        }
    } else { // txt: one line per device, starting with its address
        EXPECT_NE(run.out.find("Range: " + kLabRange + "\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Addresses probed: 508\n"), std::string::npos) << run.out;
        for (const Device& device : expected) {
            std::string line;
            std::istringstream in(run.out);
            for (std::string l; std::getline(in, l);) {
                if (l.starts_with(device.ip + " ")) {
                    line = l;
                }
            }
            ASSERT_FALSE(line.empty()) << device.ip << " (" << profile << ")\n" << run.out;
            if (device.vendor) {
                EXPECT_NE(line.find(*device.vendor), std::string::npos) << line;
            }
            if (profile == "deep" && device.deepTitle) {
                EXPECT_NE(line.find(*device.deepTitle), std::string::npos) << line;
            }
            if (device.hostname) {
                EXPECT_NE(line.find(*device.hostname), std::string::npos) << line;
            } else if (device.netbios && profile != "quick") {
                EXPECT_NE(line.find(*device.netbios), std::string::npos) << line;
            }
        }
    }
    // The person's lines, on standard error only.
    EXPECT_NE(run.err.find("Quarrymap: 508 address(es), "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\n· Discovering devices\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\n· ICMP: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" device(s) in "), std::string::npos) << run.err;
}

class HeadlessScanLab : public ::testing::TestWithParam<std::string> {};

TEST_P(HeadlessScanLab, EveryFormatShowsWhatThePeersAre) {
    QUARRY_REQUIRE_LAB();
    const std::string profile = GetParam();
    for (const char* format : {"json", "csv", "ip-port", "txt"}) {
        SCOPED_TRACE(std::string(profile) + " " + format);
        checkOutput(profile, format, scanLab(profile, format));
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, HeadlessScanLab, ::testing::Values("quick", "standard", "deep"));

TEST(HeadlessScanLabRun, FrenchQuietAndOutputFile) {
    QUARRY_REQUIRE_LAB();
    char dir[] = "/tmp/quarrymap-lab-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/scan.json";

    ProgramRun quiet = runQuarrymap(
        {"--scan", "10.77.1.50-10.77.1.51", "--profile", "rapide", "--quiet", "--output", file});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    std::ifstream saved(file);
    auto records = recordsFromJson(std::string(std::istreambuf_iterator<char>(saved), {}));
    EXPECT_EQ(records.size(), 2u);

    ProgramRun french =
        runQuarrymap({"--scan", "10.77.1.50-10.77.1.51", "--lang", "fr", "--profile", "approfondi",
                      "--ports", "80,9100", "--format", "ip-port"});
    EXPECT_EQ(french.exitCode, 0) << french.err;
    EXPECT_EQ(french.out, "10.77.1.50:80\n10.77.1.50:9100\n");
    EXPECT_TRUE(french.err.starts_with("Quarrymap : 2 adresse(s), profil approfondi\n"))
        << french.err;
    EXPECT_NE(french.err.find("· Analyse de 2 port(s) sur 2 appareil(s)\n"), std::string::npos)
        << french.err;
    EXPECT_NE(french.err.find("Quarrymap : 2 appareil(s) en "), std::string::npos) << french.err;
    std::system(("rm -rf " + std::string(dir)).c_str());
}

TEST(HeadlessScanLabRun, AClosedStandardOutputEndsWithCode2WithoutACrash) {
    QUARRY_REQUIRE_LAB();
    ProgramRun run =
        runQuarrymap({"--scan", "10.77.1.50-10.77.1.51", "--profile", "quick", "--lang", "en"},
                     /*closedStdout=*/true);
    EXPECT_EQ(run.signal, 0) << "ended by signal " << run.signal;
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Quarrymap: Could not write to standard output: "), std::string::npos)
        << run.err;
}

// Needs neither the lab nor root: both runs end before any packet could be sent.
TEST(HeadlessScanLabRun, ArgumentErrorsAndTheVersionComeFirst) {
    ProgramRun version = runQuarrymap({"--scan", kLabRange, "--profile", "deep", "-v"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("Quarrymap 0.9.0")) << version.out;
    EXPECT_EQ(version.err, "");

    ProgramRun tooLarge = runQuarrymap({"--scan", "10.0.0.0/15", "--lang", "en"});
    EXPECT_EQ(tooLarge.exitCode, 1);
    EXPECT_EQ(tooLarge.err, "Quarrymap: Range too large (max 65,536 addresses).\n");
    EXPECT_EQ(tooLarge.out, "");
}

} // namespace
} // namespace quarry::lab
