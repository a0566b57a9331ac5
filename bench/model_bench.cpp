// Parsing and expansion costs of the data model at the scan limit.
#include <benchmark/benchmark.h>

#include <string>

#include "core/model/host.h"
#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/model/mac_address.h"
#include "core/model/target_file_parser.h"

namespace {

std::string targetFile(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "10." + std::to_string((i >> 16) & 255) + '.' + std::to_string((i >> 8) & 255) +
                '.' + std::to_string(i & 255) + '\n';
    }
    return text;
}

void targetFileAtTheLimit(benchmark::State& state) {
    const std::string text = targetFile(65'536);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarry::TargetFileParser::parseText(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(targetFileAtTheLimit)->Unit(benchmark::kMillisecond);

std::string repeatedLines(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line + '\n';
    }
    return text;
}

// One /17 repeated on a million lines: every line is accepted and adds nothing.
void targetFileRepeatedBlock(benchmark::State& state) {
    const std::string text = repeatedLines("10.0.0.0/17", 1'000'000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarry::TargetFileParser::parseText(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(targetFileRepeatedBlock)->Unit(benchmark::kMillisecond);

// 64 MiB of refused entries: counted, never stored one by one.
void targetFileOfJunk(benchmark::State& state) {
    const std::string text = repeatedLines("junk", 64 * 1024 * 1024 / 5);
    for (auto _ : state) {
        auto result = quarry::TargetFileParser::parseText(text);
        benchmark::DoNotOptimize(result);
        state.counters["listed"] = static_cast<double>(result.invalidLines.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(targetFileOfJunk)->Unit(benchmark::kMillisecond);

void expandSlash16(benchmark::State& state) {
    const auto ranges = quarry::ScanRange::parseAll("10.0.0.0/16, 10.0.128.0/17").ranges;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarry::ScanRange::uniqueAddresses(ranges));
    }
}
BENCHMARK(expandSlash16)->Unit(benchmark::kMillisecond);

void parseMac(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarry::MACAddress::parse(" AA-BB-CC-DD-EE-FF\n"));
    }
}
BENCHMARK(parseMac);

void chooseText(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(quarry::label(quarry::Host::Role::gateway));
    }
}
BENCHMARK(chooseText)->Threads(1)->Threads(8);

} // namespace

BENCHMARK_MAIN();
