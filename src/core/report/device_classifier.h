#pragma once

#include "core/report/device_classification.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

struct Host;

// Estimates a host's device type from weighted clues on its fields: role, hardware model,
// name, vendor, Bonjour services, open ports, NetBIOS identity and TTL. Each clue that holds
// adds its weight to one type and a sentence to that type's reasons; the decision then picks a
// clear leader, merges close calls inside the computer family (Mac, Windows, Linux, computer),
// and leaves any other conflict `unknown`. A pure function of the host and the current
// language: cheap enough to run for every row drawn, never cached.
namespace DeviceClassifier {

// Clues read only this many first bytes of a name, model, vendor or title, and a reason quotes
// no more of it (with "…" where cut). Every text a scan gathers is shorter (a DNS name is at
// most 253 bytes, a TXT value 255); a saved scan may hold megabytes, which would otherwise be
// searched for each keyword, and copied into reasons, every time its row is drawn.
inline constexpr std::size_t kReadBytes = 1024;

DeviceClassification assessment(const Host& host);
DeviceType classify(const Host& host);

// The two working tables of one assessment: a score and a list of reasons per type.
class Tally {
public:
    // Adds the weight to the type's score and the reason to the end of its list.
    void hint(DeviceType type, int weight, std::string reason);

    int score(DeviceType type) const { return m_scores[index(type)]; }
    const std::vector<std::string>& reasons(DeviceType type) const {
        return m_reasons[index(type)];
    }

private:
    static std::size_t index(DeviceType type) { return static_cast<std::size_t>(type); }

    std::array<int, 17> m_scores{};
    std::array<std::vector<std::string>, 17> m_reasons;
};

// The last step of an assessment, public so that its rules can be checked on chosen scores.
// `model` is the lower-cased model text, `name` the name label the clues used.
DeviceClassification decide(const Tally& tally, std::string_view model, std::string_view name);

// The type's symbol, refined for desktop Macs and iPads.
std::string symbol(DeviceType type, std::string_view model, std::string_view name);

} // namespace DeviceClassifier
} // namespace quarry
