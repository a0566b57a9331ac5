#pragma once

#include "core/model/host.h"
#include "core/model/host_fields.h"

#include <optional>
#include <string>
#include <vector>

namespace quarry::testing {

// Two values of each kind of finding, neither of which a fresh host has. A finding of a new
// kind needs them here before the tests that use them build.
enum class Sample { one, other };

inline void giveSample(std::string& text, Sample s = Sample::one) {
    text = s == Sample::one ? "10.0.0.9" : "10.0.0.10";
}
inline void giveSample(std::optional<std::string>& text, Sample s = Sample::one) {
    text = s == Sample::one ? "sample" : "other sample";
}
inline void giveSample(std::optional<double>& number, Sample s = Sample::one) {
    number = s == Sample::one ? 12.5 : 3.25;
}
inline void giveSample(std::optional<int>& number, Sample s = Sample::one) {
    number = s == Sample::one ? 64 : 128;
}
inline void giveSample(std::vector<int>& numbers, Sample s = Sample::one) {
    numbers = s == Sample::one ? std::vector{22, 80} : std::vector{443};
}
inline void giveSample(std::vector<std::string>& texts, Sample s = Sample::one) {
    texts = {s == Sample::one ? "sample" : "other sample"};
}
inline void giveSample(std::optional<VendorStatus>& status, Sample s = Sample::one) {
    status = s == Sample::one ? VendorStatus::notFound : VendorStatus::matched;
}
inline void giveSample(std::optional<Host::Role>& role, Sample s = Sample::one) {
    role = s == Sample::one ? Host::Role::gateway : Host::Role::thisMac;
}
inline void giveSample(std::optional<Host::Discovery>& discovery, Sample s = Sample::one) {
    discovery = s == Sample::one ? Host::Discovery::arp : Host::Discovery::tcp;
}
inline void giveSample(Host::Status& status, Sample s = Sample::one) {
    status = s == Sample::one ? Host::Status::dead : Host::Status::alive;
}

// `host` with every finding of HostFields::kAll set to sample `s`.
inline Host withEverySample(Host host, Sample s = Sample::one) {
    HostFields::forEach([&](const auto& field) { giveSample(host.*field.member, s); });
    return host;
}

} // namespace quarry::testing
