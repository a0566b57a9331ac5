#include "core/probes/arp_lookup.h"

#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/model/mac_address.h"
#include "core/probes/command_runner.h"
#include "core/probes/system_tools.h"

#include <charconv>
#include <set>

namespace quarry {

namespace {

std::string withNumber(std::string_view french, std::string_view english, int number) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const std::string n(digits, end);
    return L(std::string(french) + n + ").", std::string(english) + n + ").");
}

std::string cancelledText() {
    return L("Lecture de la table ARP annulée (cancelled).", "ARP table read cancelled.");
}

std::string timedOutText() {
    return L("Lecture de la table ARP trop longue (timed out).", "ARP table read timed out.");
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool digitsAndDots(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

} // namespace

std::string ARPLookup::tool() {
    return systemTool("ip");
}

std::vector<std::string> ARPLookup::toolArguments() {
    return {"-4", "neigh", "show"};
}

ARPLookup::Result ARPLookup::read(const std::string& executable,
                                  const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds timeout, std::stop_token stop) {
    CommandRunner runner;
    // Runs at once when the stop was requested before the call.
    std::stop_callback onStop(stop, [&runner] { runner.cancel(cancelledText()); });
    const CommandRunner::Outcome outcome = runner.run(executable, arguments, timeout, timedOutText);
    if (outcome.stopReason)
        return {{}, outcome.stopReason};
    if (outcome.startError) {
        return {{},
                L("Lecture de la table ARP impossible : " + *outcome.startError,
                  "Could not read ARP table: " + *outcome.startError)};
    }
    if (outcome.status != 0) {
        return {{},
                withNumber("Lecture de la table ARP échouée (code ", "ARP table read failed (code ",
                           outcome.status)};
    }
    return parse(outcome.output);
}

ARPLookup::Result ARPLookup::read(std::stop_token stop) {
    return read(tool(), toolArguments(), kTimeout, std::move(stop));
}

std::map<std::string, std::string> ARPLookup::table(std::stop_token stop) {
    return read(std::move(stop)).entries;
}

ARPLookup::Result ARPLookup::parse(std::string_view text) {
    Result result;
    std::set<std::string, std::less<>> conflicting;
    int unreadable = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::vector<std::string_view> fields = words(text.substr(start, end - start));
        start = end + 1;
        if (fields.empty())
            continue;
        std::size_t lladdr = 0;
        while (lladdr < fields.size() && fields[lladdr] != "lladdr")
            ++lladdr;
        if (lladdr == fields.size())
            continue; // no link-layer address: nobody answered the look-up
        const std::optional<MACAddress> mac =
            lladdr + 1 < fields.size() ? MACAddress::parse(fields[lladdr + 1]) : std::nullopt;
        if (!digitsAndDots(fields[0]) || !IPv4::uint32(fields[0]) || !mac) {
            ++unreadable;
            continue;
        }
        if (mac->kind() == MACAddress::Kind::multicast ||
            mac->kind() == MACAddress::Kind::broadcast)
            continue;
        const std::string address(fields[0]);
        if (conflicting.contains(address))
            continue;
        const std::string canonical = mac->canonical();
        const auto known = result.entries.find(address);
        if (known != result.entries.end() && known->second != canonical) {
            result.entries.erase(known);
            conflicting.insert(address);
            result.error = L("La table ARP contient des entrées contradictoires entre interfaces ; "
                             "adresses MAC indisponibles.",
                             "The ARP table has conflicting entries across interfaces; MAC "
                             "addresses are unavailable.");
        } else {
            result.entries[address] = canonical;
        }
    }
    if (unreadable > 0) {
        result.error = withNumber("Certaines entrées ARP n'ont pas pu être lues (",
                                  "Some ARP entries could not be read (", unreadable);
    }
    return result;
}

} // namespace quarry
