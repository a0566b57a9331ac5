#include "core/probes/oui_lookup.h"

#include "core/model/mac_address.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace quarry {

// Decodes vendors.json straight into the registry's tables (no document tree in between), so
// the application's preload at launch stays short. Keys besides the four are skipped whole.
class RegistryReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit RegistryReader(OUILookup& into) : m_into(into) {}

    bool accepted() const {
        return !m_failed && m_version == 1 && m_seen == 0b1111 && m_into.m_mal.size() > 0 &&
               m_into.m_mam.size() > 0 && m_into.m_mas.size() > 0;
    }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t value) override { return version(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return version(static_cast<number_integer_t>(value));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }

    bool string(string_t& value) override {
        if (m_depth == 2 && m_table) {
            m_into.add(*m_table, m_key, value);
            return true;
        }
        return scalar();
    }

    bool start_object(std::size_t) override {
        ++m_depth;
        if (m_depth == 2 && m_topKey >= 1 && m_topKey <= 3) {
            m_seen |= 1u << m_topKey;
            m_table = m_topKey == 1 ? &m_into.m_mal : m_topKey == 2 ? &m_into.m_mam : &m_into.m_mas;
        } else if (m_depth == 2 && m_topKey == 0) {
            return fail(); // "version" must be a number
        } else if (m_depth > 2 && m_table) {
            return fail(); // a registry value that is not a text
        }
        return m_depth > 1 || m_topKey == -1;
    }

    bool end_object() override {
        if (m_depth == 2) {
            m_table = nullptr;
        }
        --m_depth;
        return true;
    }

    bool start_array(std::size_t) override {
        if (m_depth == 0 || (m_depth == 1 && m_topKey >= 0) || (m_depth == 2 && m_table)) {
            return fail();
        }
        ++m_depth;
        return true;
    }

    bool end_array() override {
        --m_depth;
        return true;
    }

    bool key(string_t& value) override {
        if (m_depth == 1) {
            m_topKey = value == "version" ? 0
                       : value == "mal"   ? 1
                       : value == "mam"   ? 2
                       : value == "mas"   ? 3
                                          : -2;
        } else if (m_depth == 2 && m_table) {
            m_key = std::move(value);
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return fail();
    }

private:
    bool fail() {
        m_failed = true;
        return false;
    }

    // A scalar is fine anywhere but where the registry expects a map or a name.
    bool scalar() {
        if (m_depth == 0 || (m_depth == 1 && m_topKey >= 0) || (m_depth == 2 && m_table)) {
            return fail();
        }
        return true;
    }

    bool version(number_integer_t value) {
        if (m_depth == 1 && m_topKey == 0) {
            m_seen |= 1u;
            m_version = value;
            return true;
        }
        return scalar();
    }

    OUILookup& m_into;
    OUILookup::Table* m_table = nullptr;
    std::string m_key;
    int m_depth = 0;
    int m_topKey = -1; // 0 version, 1 mal, 2 mam, 3 mas, -2 other
    unsigned m_seen = 0;
    number_integer_t m_version = 0;
    bool m_failed = false;
};

void OUILookup::add(Table& table, std::string_view key, std::string_view name) {
    std::uint64_t value = 0;
    bool matchable = key.size() == table.digits;
    for (const char c : key) {
        if (c >= '0' && c <= '9') {
            value = value << 4 | std::uint64_t(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value = value << 4 | std::uint64_t(c - 'A' + 10);
        } else {
            matchable = false;
        }
    }
    if (!matchable) {
        table.unmatchable.emplace_back(key);
        return;
    }
    table.entries.push_back({value, static_cast<std::uint32_t>(m_names.size()),
                             static_cast<std::uint32_t>(name.size())});
    m_names.append(name);
}

void OUILookup::finish(Table& table) {
    // Sorted by key; of a key given twice the last one stays, as a JSON object reads.
    auto& entries = table.entries;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) {
            continue;
        }
        entries[kept++] = entries[i];
    }
    entries.resize(kept);
    std::sort(table.unmatchable.begin(), table.unmatchable.end());
    table.unmatchable.erase(std::unique(table.unmatchable.begin(), table.unmatchable.end()),
                            table.unmatchable.end());
}

std::optional<std::string> OUILookup::find(const Table& table, std::uint64_t key) const {
    const auto it =
        std::lower_bound(table.entries.begin(), table.entries.end(), key,
                         [](const Entry& entry, std::uint64_t k) { return entry.key < k; });
    if (it == table.entries.end() || it->key != key) {
        return std::nullopt;
    }
    return m_names.substr(it->offset, it->length);
}

OUILookup::OUILookup(Assignments mas, Assignments mam, Assignments mal) : m_available(true) {
    for (auto [assignments, table] :
         {std::pair{&mal, &m_mal}, std::pair{&mam, &m_mam}, std::pair{&mas, &m_mas}}) {
        for (const auto& [key, name] : *assignments) {
            add(*table, key, name);
        }
        finish(*table);
    }
}

const OUILookup& OUILookup::shared() {
    static const OUILookup* registry = [] {
        const auto candidates = candidatePaths();
        return new OUILookup(load(candidates));
    }();
    return *registry;
}

std::vector<std::filesystem::path> OUILookup::candidatePaths() {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(executable.parent_path().parent_path() / "share" / "quarrymap" /
                             "vendors.json");
    }
#ifdef QUARRYMAP_BUILD_VENDORS_JSON
    candidates.emplace_back(QUARRYMAP_BUILD_VENDORS_JSON);
#endif
    return candidates;
}

OUILookup OUILookup::load(std::span<const std::filesystem::path> candidates) {
    for (const auto& path : candidates) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            continue;
        }
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (error) {
            continue;
        }
        std::string content(size, '\0');
        if (!file.read(content.data(), static_cast<std::streamsize>(size)) ||
            file.peek() != std::char_traits<char>::eof()) {
            continue; // not readable as a whole: try the next place
        }
        OUILookup registry;
        RegistryReader reader(registry);
        // About 35 bytes of file per entry, of which a name takes about 20.
        registry.m_names.reserve(content.size() * 2 / 3);
        registry.m_mal.entries.reserve(content.size() / 40);
        const bool parsed = nlohmann::json::sax_parse(content, &reader);
        if (!parsed || !reader.accepted()) {
            return OUILookup();
        }
        for (auto* table : {&registry.m_mal, &registry.m_mam, &registry.m_mas}) {
            finish(*table);
        }
        registry.m_available = true;
        return registry;
    }
    return OUILookup();
}

VendorResolution OUILookup::resolve(const std::optional<std::string_view>& mac) const {
    if (!mac) {
        return {std::nullopt, VendorStatus::macUnavailable};
    }
    const auto address = MACAddress::parse(*mac);
    if (!address) {
        return {std::nullopt, VendorStatus::invalidAddress};
    }
    switch (address->kind()) {
    case MACAddress::Kind::multicast:
    case MACAddress::Kind::broadcast:
        return {std::nullopt, VendorStatus::nonUnicast};
    case MACAddress::Kind::local:
        return {std::nullopt, VendorStatus::localAddress};
    case MACAddress::Kind::universal:
        break;
    }
    if (!m_available) {
        return {std::nullopt, VendorStatus::databaseUnavailable};
    }
    std::uint64_t bits = 0;
    for (const auto byte : address->bytes()) {
        bits = bits << 8 | byte;
    }
    // The first 9, 7 and 6 hex digits of the 12.
    for (const auto& [table, shift] : {std::pair{&m_mas, 12}, {&m_mam, 20}, {&m_mal, 24}}) {
        if (auto name = find(*table, bits >> shift)) {
            return {std::move(name), VendorStatus::matched};
        }
    }
    return {std::nullopt, VendorStatus::notFound};
}

std::optional<std::string> OUILookup::vendor(std::string_view mac) const {
    return resolve(mac).vendor;
}

std::string OUILookup::normalizedHex(std::string_view mac) {
    const auto address = MACAddress::parse(mac);
    return address ? address->hex() : std::string();
}

} // namespace quarry
