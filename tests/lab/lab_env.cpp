#include "lab/lab_env.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarry::lab {

namespace {

std::string envOr(const char* key, std::string fallback) {
    const char* value = std::getenv(key);
    return value && *value ? std::string(value) : std::move(fallback);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

std::vector<Peer> localPingablePeers() {
    return {{kRouter, 64},  {kHost1, 64}, {kHost2, 64}, {kTtl128, 128},
            {kTtl255, 255}, {kWol, 64},   {kTwice, 64}};
}

std::string name() {
    return envOr("QUARRYMAP_LAB", QUARRYMAP_LAB_DEFAULT);
}

std::string stateDir() {
    return envOr("QUARRYMAP_LAB_STATE", "/run/quarrymap-lab/" + name());
}

std::string peerNamespace(std::string_view peer) {
    return name() + "-" + std::string(peer);
}

bool inScanner() {
    return sameFile("/proc/self/ns/net", "/run/netns/" + peerNamespace("scan")) &&
           access((stateDir() + "/up").c_str(), F_OK) == 0;
}

std::string whyNotInScanner() {
    if (geteuid() != 0)
        return "the network lab needs root and ip netns";
    return "not inside the scanner namespace of lab " + name() + " (is lab_up run?)";
}

int runInPeer(std::string_view peer, const std::string& commandLine) {
    const std::string line =
        "ip netns exec " + peerNamespace(peer) + " sh -c '" + commandLine + "'";
    const int status = std::system(line.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string capture(const std::string& commandLine) {
    std::string out;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    if (pclose(pipe) != 0)
        return {};
    return out;
}

} // namespace quarry::lab
