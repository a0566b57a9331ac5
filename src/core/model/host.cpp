#include "core/model/host.h"

#include <functional>
#include <ostream>
#include <type_traits>

#include "core/model/host_fields.h"

#include "core/model/ipv4.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

template <typename T> void takeIfPresent(std::optional<T>& field, const std::optional<T>& newer) {
    if (newer) {
        field = newer;
    }
}

void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
}

template <typename T> std::size_t hashOf(const T& value) {
    return std::hash<T>{}(value);
}

template <typename T> std::size_t hashOf(const std::optional<T>& value) {
    return value ? hashOf(*value) + 1 : 0;
}

template <typename T> std::size_t hashOf(const std::vector<T>& values) {
    std::size_t seed = values.size();
    for (const auto& v : values) {
        combine(seed, hashOf(v));
    }
    return seed;
}

void print(std::ostream& out, const std::string& text) {
    out << '"' << text << '"';
}
void print(std::ostream& out, double number) {
    out << number;
}
void print(std::ostream& out, int number) {
    out << number;
}
template <typename Enum>
requires std::is_enum_v<Enum>
void print(std::ostream& out, Enum value) {
    out << rawValue(value);
}
template <typename T> void print(std::ostream& out, const std::optional<T>& value) {
    if (value) {
        print(out, *value);
    } else {
        out << "none";
    }
}
template <typename T> void print(std::ostream& out, const std::vector<T>& values) {
    out << '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << (i ? ", " : "");
        print(out, values[i]);
    }
    out << ']';
}

} // namespace

Host Host::merged(const Host& other) const {
    Host result = *this;
    HostFields::forEach([&](const auto& field) {
        using Value = typename std::remove_cvref_t<decltype(field)>::Value;
        auto& mine = result.*field.member;
        const auto& newer = other.*field.member;
        if constexpr (HostFields::isOptional<Value>) {
            takeIfPresent(mine, newer);
        } else if constexpr (HostFields::isList<Value>) {
            if (!newer.empty()) {
                mine = newer;
            }
        } else if constexpr (std::is_same_v<Value, Status>) {
            mine = newer;
        } // the address stays
    });
    if (other.vendorStatus) {
        // A newer look-up replaces the whole triple, so a host that lost its MAC loses the
        // vendor that came with it.
        result.mac = other.mac;
        result.vendor = other.vendor;
        result.vendorStatus = other.vendorStatus;
    }
    return result;
}

std::optional<std::string> Host::displayName() const {
    if (hostname && !hostname->empty()) {
        const auto first = hostname->find_first_not_of('.');
        if (first == std::string::npos) {
            return hostname;
        }
        const auto end = hostname->find('.', first);
        return hostname->substr(first, end == std::string::npos ? std::string::npos : end - first);
    }
    if (netbiosName && !netbiosName->empty()) {
        return netbiosName;
    }
    if (bonjourName && !bonjourName->empty()) {
        return bonjourName;
    }
    return std::nullopt;
}

std::uint32_t Host::ipNumeric() const {
    return IPv4::uint32(ip).value_or(0);
}

std::string_view rawValue(Host::Status status) {
    switch (status) {
    case Host::Status::scanning:
        return "scanning";
    case Host::Status::alive:
        return "alive";
    case Host::Status::dead:
        return "dead";
    }
    return "alive";
}

std::string_view rawValue(Host::Discovery discovery) {
    switch (discovery) {
    case Host::Discovery::icmp:
        return "icmp";
    case Host::Discovery::arp:
        return "arp";
    case Host::Discovery::tcp:
        return "tcp";
    }
    return "icmp";
}

std::string_view rawValue(Host::Role role) {
    return role == Host::Role::thisMac ? "thisMac" : "gateway";
}

template <> std::optional<Host::Discovery> fromRawValue<Host::Discovery>(std::string_view raw) {
    for (const auto d : {Host::Discovery::icmp, Host::Discovery::arp, Host::Discovery::tcp}) {
        if (rawValue(d) == raw) {
            return d;
        }
    }
    return std::nullopt;
}

template <> std::optional<Host::Role> fromRawValue<Host::Role>(std::string_view raw) {
    for (const auto r : {Host::Role::thisMac, Host::Role::gateway}) {
        if (rawValue(r) == raw) {
            return r;
        }
    }
    return std::nullopt;
}

std::string label(Host::Role role) {
    switch (role) {
    case Host::Role::thisMac:
        return L("Cet ordinateur", "This computer");
    case Host::Role::gateway:
        return L("Passerelle", "Gateway");
    }
    return {};
}

void PrintTo(const Host& host, std::ostream* out) {
    *out << "{id: " << host.id.toString();
    HostFields::forEach([&](const auto& field) {
        *out << ", " << field.key << ": ";
        print(*out, host.*field.member);
    });
    *out << '}';
}

} // namespace quarry

std::size_t std::hash<quarry::Host>::operator()(const quarry::Host& h) const noexcept {
    using namespace quarry;
    std::size_t seed = 0;
    combine(seed, hashOf(h.id));
    HostFields::forEach([&](const auto& field) { combine(seed, hashOf(h.*field.member)); });
    return seed;
}
