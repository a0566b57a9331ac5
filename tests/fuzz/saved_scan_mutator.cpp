#include "saved_scan_mutator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// libFuzzer's own mutation of a byte string, dictionary included.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace quarry::fuzz {
namespace {

using nlohmann::json;

// A record's keys, and one the format does not name.
constexpr std::array<std::string_view, 17> kFields{
    "ip",          "hostname",    "mac",       "vendor",    "vendorStatus", "rttMs",
    "ttl",         "netbiosName", "workgroup", "openPorts", "serviceTitle", "model",
    "bonjourName", "services",    "role",      "status",    "unknownField"};
constexpr std::array<std::string_view, 9> kVendorStatuses{
    "matched",        "localAddress", "nonUnicast",          "invalidAddress", "notFound",
    "macUnavailable", "queryFailed",  "databaseUnavailable", "historical"};
constexpr std::array<std::string_view, 2> kRoles{"gateway", "thisMac"};
constexpr std::array<std::string_view, 3> kStatuses{"alive", "dead", "scanning"};
constexpr std::array<std::string_view, 5> kTopKeys{"version", "createdAt", "rangeInput", "hosts",
                                                   "labels"};

// Past the readers' limit of 64, and deep enough that writing the tree back would recurse far.
bool nestedTooDeep(const std::uint8_t* data, std::size_t size) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > 100)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

class Mutation {
public:
    explicit Mutation(unsigned seed) : m_random(seed) {}

    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random);
    }
    bool oneIn(std::size_t n) { return below(n) == 0; }

    // One change to a document that is a JSON object.
    void apply(json& document) {
        const std::size_t choice = below(100);
        if (choice < 52)
            changeRecord(document);
        else if (choice < 62)
            addRecord(document);
        else if (choice < 67)
            removeRecord(document);
        else if (choice < 70)
            moveRecord(document);
        else if (choice < 80)
            changeLabel(document);
        else if (choice < 84)
            document["rangeInput"] = range(document.value("rangeInput", json()));
        else if (choice < 88)
            document["createdAt"] = date(document.value("createdAt", json()));
        else if (choice < 90)
            document["version"] = integer();
        else if (choice < 93)
            wrongType(document);
        else
            dropField(document);
    }

private:
    template <typename Array> std::string pick(const Array& values) {
        return std::string(values[below(values.size())]);
    }

    json& records(json& document) {
        json& hosts = document["hosts"];
        if (!hosts.is_array())
            hosts = json::array();
        return hosts;
    }

    // A record of the document to change, or null when it has none.
    json* someRecord(json& document) {
        json& hosts = records(document);
        if (hosts.empty())
            return nullptr;
        json& record = hosts[below(hosts.size())];
        return record.is_object() ? &record : nullptr;
    }

    void changeRecord(json& document) {
        if (json* record = someRecord(document)) {
            const std::string key = pick(kFields);
            (*record)[key] = valueOf(key, record->value(key, json()));
        } else {
            addRecord(document);
        }
    }

    // A copy of a record (at times with its address, so that the address repeats), or a
    // record of an address alone.
    void addRecord(json& document) {
        json& hosts = records(document);
        json record = {{"ip", address(json())}, {"status", status()}};
        if (!hosts.empty() && !oneIn(4)) {
            record = hosts[below(hosts.size())];
            if (record.is_object() && !oneIn(4))
                record["ip"] = address(json());
        }
        hosts.insert(hosts.begin() + static_cast<std::ptrdiff_t>(below(hosts.size() + 1)),
                     std::move(record));
    }

    void removeRecord(json& document) {
        json& hosts = records(document);
        if (hosts.size() > 1)
            hosts.erase(below(hosts.size()));
    }

    void moveRecord(json& document) {
        json& hosts = records(document);
        if (hosts.size() > 1)
            std::swap(hosts[below(hosts.size())], hosts[below(hosts.size())]);
    }

    // A label under a record's MAC or address, or under a mutated key; or one label removed.
    void changeLabel(json& document) {
        json& labels = document["labels"];
        if (!labels.is_object())
            labels = json::object();
        if (!labels.empty() && oneIn(4)) {
            auto it = labels.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(below(labels.size())));
            labels.erase(it);
            return;
        }
        std::string key = "10.0.0.1";
        if (const json* record = someRecord(document)) {
            const json anchor = record->value(oneIn(2) ? "mac" : "ip", json());
            if (anchor.is_string())
                key = anchor.get<std::string>();
        }
        if (oneIn(6))
            key = mutatedBytes(key);
        labels[key] = text(labels.value(key, json()));
    }

    void wrongType(json& document) {
        if (json* record = someRecord(document); record && !oneIn(3)) {
            (*record)[pick(kFields)] = anyValue();
            return;
        }
        document[pick(kTopKeys)] = anyValue();
    }

    // An optional field removed or made null (both leave it absent), or an address removed.
    void dropField(json& document) {
        json* record = someRecord(document);
        if (!record)
            return;
        const std::string key = oneIn(20) ? "ip" : pick(kFields);
        if (oneIn(2))
            record->erase(key);
        else if (key != "ip")
            (*record)[key] = nullptr;
    }

    json valueOf(const std::string& key, const json& current) {
        if (key == "ip")
            return address(current);
        if (key == "mac")
            return mac(current);
        if (key == "vendorStatus")
            return pick(kVendorStatuses);
        if (key == "rttMs")
            return roundTrip();
        if (key == "ttl")
            return integer();
        if (key == "openPorts")
            return ports();
        if (key == "services")
            return services(current);
        if (key == "role")
            return pick(kRoles);
        if (key == "status")
            return status();
        return text(current);
    }

    json status() { return {{pick(kStatuses), json::object()}}; }

    // Mostly a dotted quad of the usual private ranges, at times any text.
    json address(const json& current) {
        if (oneIn(20))
            return text(current);
        static constexpr std::array<unsigned, 4> kFirst{10, 192, 172, 127};
        const unsigned first =
            oneIn(5) ? static_cast<unsigned>(below(256)) : kFirst[below(kFirst.size())];
        const unsigned second =
            first == 192 ? 168 : static_cast<unsigned>(below(oneIn(2) ? 2 : 256));
        return std::to_string(first) + "." + std::to_string(second) + "." +
               std::to_string(below(oneIn(2) ? 2 : 256)) + "." + std::to_string(below(256));
    }

    json mac(const json& current) {
        if (oneIn(8))
            return text(current);
        char out[18];
        std::snprintf(out, sizeof out,
                      oneIn(8) ? "%02X:%02X:%02X:%02X:%02X:%02X" : "%02x:%02x:%02x:%02x:%02x:%02x",
                      static_cast<unsigned>(below(256)), static_cast<unsigned>(below(4)),
                      static_cast<unsigned>(below(256)), static_cast<unsigned>(below(256)),
                      static_cast<unsigned>(below(256)), static_cast<unsigned>(below(256)));
        return out;
    }

    // An ISO 8601 date, in UTC or with an offset, or at times any text.
    json date(const json& current) {
        if (oneIn(20))
            return text(current);
        const std::time_t seconds = static_cast<std::time_t>(below(4'102'444'800));
        std::tm tm{};
        gmtime_r(&seconds, &tm);
        char out[32];
        std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &tm);
        const std::string stamp = out;
        if (oneIn(4)) {
            char offset[8];
            std::snprintf(offset, sizeof offset, "%c%02zu:%02zu", oneIn(2) ? '+' : '-', below(24),
                          below(60));
            return stamp + offset;
        }
        return stamp + "Z";
    }

    json range(const json& current) {
        switch (below(5)) {
        case 0:
            return "";
        case 1:
            return address(json()).get<std::string>() + "/" + std::to_string(below(33));
        case 2:
            return address(json()).get<std::string>() + "-" + address(json()).get<std::string>();
        case 3:
            return address(json()).get<std::string>() + ", " + address(json()).get<std::string>();
        default:
            return text(current);
        }
    }

    json roundTrip() {
        switch (below(5)) {
        case 0:
            return 0;
        case 1:
            return 1e308;
        case 2:
            return -1.5;
        default:
            return std::uniform_real_distribution<double>(0, 2000)(m_random);
        }
    }

    json integer() {
        static constexpr std::array<long long, 9> kEdges{
            0, 1, -1, 64, 255, INT_MAX, static_cast<long long>(INT_MAX) + 1, INT_MIN, LLONG_MIN};
        if (oneIn(2))
            return kEdges[below(kEdges.size())];
        return static_cast<long long>(below(70'000));
    }

    // Ports in any order, repeats and values past 65,535 included.
    json ports() {
        json list = json::array();
        for (std::size_t n = below(7); n > 0; --n)
            list.push_back(oneIn(4) ? integer() : json(below(65'536)));
        return list;
    }

    json services(const json& current) {
        json list = current.is_array() ? current : json::array();
        if (!list.empty() && oneIn(3))
            list.erase(below(list.size()));
        else
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(below(list.size() + 1)),
                        text(json()));
        return list;
    }

    json anyValue() {
        switch (below(9)) {
        case 0:
            return nullptr;
        case 1:
            return true;
        case 2:
            return integer();
        case 3:
            return -1.5;
        case 4:
            return text(json());
        case 5:
            return json::array();
        case 6:
            return json::object();
        case 7:
            return json::array({1, "a"});
        default:
            return status();
        }
    }

    // The current text (or a short one) through libFuzzer's byte mutation; bytes that are not
    // UTF-8 become U+FFFD when the document is written.
    json text(const json& current) {
        return mutatedBytes(current.is_string() ? current.get<std::string>() : "Label");
    }

    std::string mutatedBytes(std::string text) {
        const std::size_t size = text.size();
        if (size == 0)
            text.push_back('a');
        text.resize(std::max<std::size_t>(size, 1) + 64);
        const std::size_t mutated = LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(text.data()),
                                                     std::max<std::size_t>(size, 1), text.size());
        text.resize(mutated);
        return text;
    }

    std::mt19937 m_random;
};

} // namespace

std::size_t mutateSavedScan(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                            unsigned seed) {
    Mutation mutation(seed);
    if (mutation.oneIn(32) || nestedTooDeep(data, size))
        return LLVMFuzzerMutate(data, size, maxSize);
    json document = json::parse(data, data + size, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return LLVMFuzzerMutate(data, size, maxSize);
    mutation.apply(document);
    const std::string out = document.dump(-1, ' ', false, json::error_handler_t::replace);
    if (out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

} // namespace quarry::fuzz
