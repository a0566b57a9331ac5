#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// What lab tests know about the network lab (tests/lab/README.md): its addresses, whether the
// test runs inside the lab's scanner namespace, and how to run a command in a peer.
namespace quarry::lab {

// The scanner and its gateway.
inline constexpr std::string_view kScanner = "10.77.1.10";
inline constexpr std::string_view kRouter = "10.77.1.1";
inline constexpr std::string_view kRouterFar = "10.77.2.1";
// Peers of the local subnet 10.77.1.0/24.
inline constexpr std::string_view kHost1 = "10.77.1.11";
inline constexpr std::string_view kHost2 = "10.77.1.12";
inline constexpr std::string_view kTtl128 = "10.77.1.13";
inline constexpr std::string_view kTtl255 = "10.77.1.14";
inline constexpr std::string_view kQuiet = "10.77.1.15"; // drops ping, answers ARP
inline constexpr std::string_view kWol = "10.77.1.16";   // captures UDP port 9
inline constexpr std::string_view kTwice = "10.77.1.17"; // answers each ping twice
inline constexpr std::string_view kLate = "10.77.1.18";  // answers each ping 1.5 s late
// Beyond the router, on 10.77.2.0/24: drops ping, accepts TCP on kRoutedTcpPort.
inline constexpr std::string_view kRouted = "10.77.2.10";
inline constexpr int kRoutedTcpPort = 445;

struct Peer {
    std::string_view address;
    int ttl; // TTL of its echo replies as the scanner sees them
};
// Every address of 10.77.1.0/24 that answers ping within a second in the base lab, with its TTL
// (kLate answers too, later).
std::vector<Peer> localPingablePeers();

// The lab's name (prefix of its namespaces) and its state folder.
std::string name();
std::string stateDir();
// The namespace of a peer named in peers.d ("host1", "quiet", "scan", ...).
std::string peerNamespace(std::string_view peer);

// True when this process runs inside the scanner namespace of a lab that is up.
bool inScanner();
// Why not, for a skip message.
std::string whyNotInScanner();

// Runs a shell command line inside a peer's namespace; returns its exit status (-1: not run).
// Only fixed texts of the test itself go into the line.
int runInPeer(std::string_view peer, const std::string& commandLine);
// Runs a shell command line here; returns its standard output (empty when it fails).
std::string capture(const std::string& commandLine);

} // namespace quarry::lab

// Skips the current test unless it runs inside the lab's scanner namespace.
#define QUARRY_REQUIRE_LAB()                                                                       \
    do {                                                                                           \
        if (!::quarry::lab::inScanner())                                                           \
            GTEST_SKIP() << ::quarry::lab::whyNotInScanner();                                      \
    } while (false)
