// Costs of what a peer on the link can send the mDNS querier: a normal answer, datagrams built
// around compression-pointer chains, and TXT records with thousands of keys.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/bonjour/dns_message.h"
#include "app/bonjour/txt_record.h"

namespace {

using namespace quarry::mdns;
using Bytes = std::vector<std::uint8_t>;

void putU16(Bytes& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void putPointer(Bytes& out, std::size_t target) {
    putU16(out, 0xC000 | target);
}

Bytes normalAnswer() {
    const DnsName instance{{"Office Printer", "_http", "_tcp", "local"}};
    const auto host = DnsName::fromDotted("printer.local");
    return buildResponse({
        {DnsName::fromDotted("_http._tcp.local"), rrtype::PTR, kClassIN, false, 4500, instance},
        {instance, rrtype::SRV, kClassIN, true, 120, SrvData{0, 0, 80, host}},
        {instance, rrtype::TXT, kClassIN, true, 4500, TxtStrings{"model=LabPrinter", "path=/"}},
        {host, rrtype::A, kClassIN, true, 120, Ipv4Bytes{10, 0, 0, 7}},
    });
}

// A name "a.", a chain of `links` pointers each to the one before (inside an unread rdata), then
// as many records as fit in one datagram, each named by a pointer to the chain's end.
Bytes pointerChainDatagram(std::size_t links) {
    Bytes out{0, 0, 0x84, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), {1, 'a', 0, 0, 99, 0, 1, 0, 0, 0, 120});
    putU16(out, links * 2);
    std::size_t previous = 12;
    for (std::size_t i = 0; i < links; ++i) {
        const std::size_t here = out.size();
        putPointer(out, previous);
        previous = here;
    }
    std::size_t records = 1;
    while (out.size() + 12 <= kMaxMessageSize) {
        putPointer(out, previous);
        out.insert(out.end(), {0, 99, 0, 1, 0, 0, 0, 120, 0, 0});
        ++records;
    }
    out[6] = static_cast<std::uint8_t>(records >> 8);
    out[7] = static_cast<std::uint8_t>(records & 0xFF);
    return out;
}

void parse(benchmark::State& state, const Bytes& wire) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseDnsMessage(wire));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}

void parseNormalAnswer(benchmark::State& state) {
    parse(state, normalAnswer());
}
BENCHMARK(parseNormalAnswer);

// Datagrams full of records named through a chain: the range is the chain's length. 0 and
// kMaxPointerHops - 1 (every name takes the most jumps the parser follows) are read; 2000 (half the
// datagram is one chain) is refused at its first name.
void parsePointerChain(benchmark::State& state) {
    parse(state, pointerChainDatagram(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(parsePointerChain)
    ->Arg(0)
    ->Arg(kMaxPointerHops - 1)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

// Distinct keys "k0=1", "k1=1", ...; the range is the number of keys.
void txtManyKeys(benchmark::State& state) {
    std::vector<std::string> strings;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        strings.push_back("k" + std::to_string(i) + "=1");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarry::TxtRecord::fromStrings(strings));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(txtManyKeys)->Arg(256)->Arg(1024)->Arg(3000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
