#include "app/headless/headless_scan.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "app/headless/headless_scan_options.h"
#include "app/model/run/imported_targets.h"
#include "core/io/output_file.h"
#include "core/model/host.h"
#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/model/target_file_parser.h"
#include "core/probes/port_scanner.h"
#include "core/report/export_service.h"
#include "core/text/ascii_case.h"
#include "core/text/system_error_text.h"

namespace quarry {

namespace {

enum ExitCode : int {
    kSuccess = 0,
    kInvalidArgument = 1,
    kRuntimeError = 2,
};

std::string decimal(int64_t value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// Drains `stream` to its end, handing each event of type `Result` to `apply`.
template <typename Result, typename Apply> void drain(ScanStream stream, Apply apply) {
    while (std::optional<ScanEvent> event = stream.next()) {
        if (const auto* result = std::get_if<Result>(&*event)) {
            apply(*result);
        }
    }
}

std::string oneDecimal(double value) {
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, end);
}

// One run of the command: the parsed options, the two outputs and what the scan found.
class HeadlessScanRun {
public:
    HeadlessScanRun(TextSink& out, TextSink& err, const HeadlessScanServices& services)
        : m_out(out), m_err(err), m_services(services) {}

    int run(std::span<const std::string> arguments);

private:
    // Every line for a person goes to standard error; a refused write there is not an error
    // of the command (there is nowhere left to say so).
    void say(const std::string& line) const { (void)m_err.write(line + "\n"); }
    void progress(const std::string& line) const {
        if (!m_options.quiet) {
            say(line);
        }
    }
    int fail(const std::string& message, int code) const {
        say("Quarrymap: " + message);
        return code;
    }

    int readTargets();
    void consume(const ScanEvent& event);
    void scanPorts();
    void probePorts(std::vector<int> ports);
    void readBanners();
    Host* hostAt(const std::string& ip) {
        auto held = m_hosts.find(ip);
        return held == m_hosts.end() ? nullptr : &held->second;
    }
    int render(std::string& text) const;
    int deliver(const std::string& text);

    TextSink& m_out;
    TextSink& m_err;
    const HeadlessScanServices& m_services;

    HeadlessScanOptions m_options;
    std::vector<std::string> m_addresses;
    std::map<std::string, Host> m_hosts; // ordered as text, the port scan's order
    std::vector<ScanWarning> m_warnings;
};

int HeadlessScanRun::run(std::span<const std::string> arguments) {
    auto parsed = parseHeadlessScanOptions(arguments);
    if (!parsed) {
        return fail(parsed.error().message + "\n\n" + headlessScanUsage(), kInvalidArgument);
    }
    m_options = std::move(*parsed);
    if (!m_options.range && !m_options.inputFile) {
        return fail(headlessScanUsage(), kInvalidArgument);
    }
    if (int code = readTargets(); code != kSuccess) {
        return code;
    }
    if (m_addresses.empty()) {
        return fail(L("Aucune adresse à sonder.", "No address to probe."), kInvalidArgument);
    }

    auto start = std::chrono::steady_clock::now();
    // Profile labels are ASCII ("Fast", "Approfondi").
    std::string profileWord = text::asciiLowered(label(m_options.profile));
    progress(L("Quarrymap : " + decimal(static_cast<int64_t>(m_addresses.size())) +
                   " adresse(s), profil " + profileWord,
               "Quarrymap: " + decimal(static_cast<int64_t>(m_addresses.size())) +
                   " address(es), " + profileWord + " profile"));

    m_services.scan(m_addresses, m_options.profile,
                    [this](const ScanEvent& event) { consume(event); });

    scanPorts();

    for (const ScanWarning& warning : m_warnings) {
        progress(L("Avertissement : ", "Warning: ") + warning.label());
        // Only this detail tells the user what to change (net.ipv4.ping_group_range).
        if (warning.kind() == ScanWarning::Kind::icmpUnavailable) {
            progress("  " + warning.detail());
        }
    }

    std::string text;
    if (int code = render(text); code != kSuccess) {
        return code;
    }
    if (int code = deliver(text); code != kSuccess) {
        return code;
    }

    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string count = decimal(static_cast<int64_t>(m_hosts.size()));
    progress(L("Quarrymap : " + count + " appareil(s) en " + oneDecimal(seconds) + " s",
               "Quarrymap: " + count + " device(s) in " + oneDecimal(seconds) + " s"));
    return kSuccess;
}

int HeadlessScanRun::render(std::string& text) const {
    std::vector<Host> hosts;
    hosts.reserve(m_hosts.size());
    for (const auto& [ip, host] : m_hosts) {
        hosts.push_back(host);
    }
    std::stable_sort(hosts.begin(), hosts.end(),
                     [](const Host& a, const Host& b) { return a.ipNumeric() < b.ipNumeric(); });

    std::vector<ExportService::Row> rows = ExportService::rows(hosts); // no labels
    if (m_options.format == "csv") {
        text = ExportService::csv(rows);
    } else if (m_options.format == "txt") {
        // What was typed, else the file: the report names the request as the user made it.
        const std::string& request = m_options.range ? *m_options.range : *m_options.inputFile;
        text = ExportService::textReport(rows, request, static_cast<long long>(m_addresses.size()),
                                         static_cast<long long>(m_hosts.size()),
                                         std::chrono::system_clock::now());
    } else if (m_options.format == "ip-port") {
        text = ExportService::ipPortList(rows);
    } else {
        auto json = ExportService::json(rows);
        if (!json) {
            return fail(L("Rendu impossible : ", "Could not render output: ") +
                            json.error().message,
                        kRuntimeError);
        }
        text = *json + "\n";
    }
    return kSuccess;
}

int HeadlessScanRun::readTargets() {
    if (m_options.inputFile) {
        auto read = TargetFileParser::parse(*m_options.inputFile);
        if (!read) {
            return fail(read.error().description(), kInvalidArgument);
        }
        if (read->invalidLineCount > 0) {
            std::string skipped = decimal(read->invalidLineCount);
            progress(L("Quarrymap: " + skipped + " ligne(s) ignorée(s)",
                       "Quarrymap: " + skipped + " line(s) skipped"));
        }
        // The reader keeps what a scan covers and stops there; the scan goes on with that part.
        if (read->cutAtLine) {
            progress(L("Avertissement : ", "Warning: ") + listCutMessage(*read->cutAtLine));
        }
        // An empty file, or /dev/null, says so rather than "no address to probe".
        if (read->targets.empty()) {
            return fail(TargetFileParser::ParseError::noTargets().description(), kInvalidArgument);
        }
        m_addresses = std::move(read->targets);
        return kSuccess;
    }

    auto parsed = ScanRange::parseAll(*m_options.range);
    if (parsed.firstInvalidIndex) {
        std::string item = decimal(*parsed.firstInvalidIndex);
        return fail(
            L("Plage invalide (élément " + item + ").", "Invalid range (item " + item + ")."),
            kInvalidArgument);
    }
    if (ScanRange::totalHostCount(parsed.ranges) > kMaxScanAddresses) {
        return fail(L("Plage trop grande (max 65 536 adresses).",
                      "Range too large (max 65,536 addresses)."),
                    kInvalidArgument);
    }
    m_addresses = ScanRange::uniqueAddresses(parsed.ranges);
    return kSuccess;
}

void HeadlessScanRun::consume(const ScanEvent& event) {
    if (const auto* phase = std::get_if<PhaseEvent>(&event)) {
        progress("· " + label(phase->phase));
    } else if (const auto* found = std::get_if<HostEvent>(&event)) {
        // A dead record, like the addresses of an UnansweredEvent, is no device.
        if (found->host.status != Host::Status::alive) {
            return;
        }
        auto held = m_hosts.find(found->host.ip);
        if (held == m_hosts.end()) {
            m_hosts.emplace(found->host.ip, found->host);
        } else {
            held->second = held->second.merged(found->host);
        }
    } else if (const auto* warning = std::get_if<WarningEvent>(&event)) {
        m_warnings.push_back(warning->warning);
    } else if (const auto* sweep = std::get_if<SweepEvent>(&event)) {
        progress(L("· ICMP : " + decimal(sweep->sent) + " envoyés, " + decimal(sweep->replies) +
                       " réponses, " + decimal(sweep->rejected) + " rejetés par le noyau · " +
                       decimal(sweep->arpNeighbours) + " voisins ARP",
                   "· ICMP: " + decimal(sweep->sent) + " sent, " + decimal(sweep->replies) +
                       " replies, " + decimal(sweep->rejected) + " rejected by kernel · " +
                       decimal(sweep->arpNeighbours) + " ARP neighbors"));
    }
    // Progress and done carry nothing for this command: the stream's end ends the loop.
}

void HeadlessScanRun::scanPorts() {
    std::optional<std::vector<int>> ports = m_options.ports;
    if (!ports && m_options.profile == ScanProfile::deep) {
        ports = std::vector<int>(PortScanner::commonPorts());
    }
    bool banners =
        m_options.banners || (!m_options.ports && m_options.profile == ScanProfile::deep);
    if (!ports || m_hosts.empty()) {
        return;
    }
    progress(L("· Analyse de " + decimal(static_cast<int64_t>(ports->size())) + " port(s) sur " +
                   decimal(static_cast<int64_t>(m_hosts.size())) + " appareil(s)",
               "· Scanning " + decimal(static_cast<int64_t>(ports->size())) + " port(s) on " +
                   decimal(static_cast<int64_t>(m_hosts.size())) + " device(s)"));
    probePorts(std::move(*ports));
    if (banners) {
        readBanners();
    }
}

void HeadlessScanRun::probePorts(std::vector<int> ports) {
    std::vector<PortPass::Target> targets;
    targets.reserve(m_hosts.size());
    for (const auto& [ip, host] : m_hosts) {
        targets.push_back({host.id, ip});
    }
    drain<OpenPortsEvent>(
        m_services.portPass.probe(std::move(targets),
                                  std::make_shared<const std::vector<int>>(std::move(ports))),
        [this](const OpenPortsEvent& found) {
            // Assigned, not merged: a host whose ports all closed ends with none.
            if (Host* host = hostAt(found.ip)) {
                host->openPorts = found.openPorts;
            }
        });
}

// Only the web and SSH ports give a text, so a host with none of them open is not read.
void HeadlessScanRun::readBanners() {
    std::vector<PortPass::BannerTarget> candidates;
    for (const auto& [ip, host] : m_hosts) {
        if (auto kept = PortPass::bannerPortsOf(host.openPorts); !kept.empty()) {
            candidates.push_back({host.id, ip, std::move(kept)});
        }
    }
    if (candidates.empty()) {
        return;
    }
    drain<BannerEvent>(m_services.portPass.readBanners(std::move(candidates)),
                       [this](const BannerEvent& read) {
                           Host* host = hostAt(read.ip);
                           if (host && read.text) {
                               host->serviceTitle = read.text;
                           }
                       });
}

int HeadlessScanRun::deliver(const std::string& text) {
    if (m_options.output) {
        if (int error = writeOutputFile(*m_options.output, text); error != 0) {
            return fail(L("Écriture impossible : ", "Could not write file: ") +
                            systemErrorText(error) + " (" + *m_options.output + ")",
                        kRuntimeError);
        }
        return kSuccess;
    }
    // A reader that went away (`| head`) ends the command as a runtime error, not a crash.
    if (int error = m_out.write(text); error != 0) {
        return fail(L("Écriture sur la sortie standard impossible : ",
                      "Could not write to standard output: ") +
                        systemErrorText(error),
                    kRuntimeError);
    }
    return kSuccess;
}

} // namespace

int runHeadlessScan(std::span<const std::string> arguments, TextSink& out, TextSink& err,
                    const HeadlessScanServices& services) {
    HeadlessScanRun run(out, err, services);
    return run.run(arguments);
}

} // namespace quarry
