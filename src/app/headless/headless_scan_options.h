#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/model/scan_profile.h"
#include "core/result.h"

namespace quarry {

// What `quarrymap --scan ...` was asked to do. The arguments after "--scan" are read by
// parseHeadlessScanOptions(); every message of a rejection is already in the current language.
struct HeadlessScanOptions {
    std::optional<std::string> range;
    std::optional<std::string> inputFile;
    ScanProfile profile = ScanProfile::standard;
    std::optional<std::vector<int>> ports;
    bool banners = false;
    std::string format = "json";
    std::optional<std::string> output;
    bool quiet = false;

    bool operator==(const HeadlessScanOptions&) const = default;
};

// The first argument the option grammar refused, as the text to show after "Quarrymap: ".
struct HeadlessScanOptionError {
    std::string message;
};

// Walks the arguments once; the first rejected argument ends the parse. A valid language
// option ("--lang X", "-AppleLanguage X", "--lang=X") switches the process's language at once,
// without storing it, and that switch stays even when a later argument is rejected.
Result<HeadlessScanOptions, HeadlessScanOptionError>
parseHeadlessScanOptions(std::span<const std::string> arguments);

// The twelve-line usage text of the current language, without a final line feed.
std::string headlessScanUsage();

} // namespace quarry
