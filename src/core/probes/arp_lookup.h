#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// The kernel's neighbour (ARP) table, read without privileges through iproute2's
// `ip -4 neigh show` as a child process, bounded by a time-out and stopped by the caller's stop
// token. Every failure, and every table read only in part, is explained by one sentence in the
// current language.
struct ARPLookup {
    struct Result {
        // IPv4 address text as the tool printed it -> canonical MAC address.
        std::map<std::string, std::string> entries;
        // Why the table was not read, or read only in part.
        std::optional<std::string> error;
    };

    // The neighbour tool and its arguments, and the usual time-out.
    static std::string tool();
    static std::vector<std::string> toolArguments();
    static constexpr std::chrono::milliseconds kTimeout{3000};

    // Runs `executable` with `arguments` and reads its output as a neighbour table. A stop
    // request, also one made before the call, kills the tool (or keeps it from starting).
    static Result read(const std::string& executable, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds timeout, std::stop_token stop = {});
    // The usual read: the neighbour tool, its arguments and the usual time-out.
    static Result read(std::stop_token stop = {});
    // The entries of the usual read (the error is dropped).
    static std::map<std::string, std::string> table(std::stop_token stop = {});

    // Reads iproute2's neighbour lines ("ADDR dev IF lladdr MAC [router] STATE"). Lines without
    // "lladdr" (FAILED, INCOMPLETE: look-ups that found nobody) are skipped; multicast and
    // broadcast MACs are skipped; an address listed with two MACs is dropped as a conflict;
    // other lines that do not read are counted.
    static Result parse(std::string_view text);
};

} // namespace quarry
