// Build-time converter: the IEEE MA-L, MA-M and MA-S listings (CSV, as Debian's ieee-data ships
// them) into the engine's vendors.json.
//
//   make_vendors_json MA-L.csv MA-M.csv MA-S.csv OUTPUT
//
// Each CSV starts with the header "Registry,Assignment,Organization Name,Organization Address";
// fields may be quoted, with "" for a quote and line breaks inside quotes. A key is the
// assignment in upper-case hex (6, 7 or 9 digits); the value is the organisation name without
// surrounding white space. When an assignment appears twice, the first row wins.

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

std::vector<Row> readCsv(const std::string& text) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool readAssignments(const std::filesystem::path& path, std::size_t digits,
                     nlohmann::json& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "make_vendors_json: cannot read " << path << "\n";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const auto rows = readCsv(buffer.str());
    if (rows.empty() || rows.front().size() < 3 || rows.front()[1] != "Assignment") {
        std::cerr << "make_vendors_json: " << path << " is not an IEEE registry listing\n";
        return false;
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.size() < 3) {
            continue;
        }
        std::string key = trimmed(row[1]);
        bool hex = key.size() == digits;
        for (char& c : key) {
            hex = hex && std::isxdigit(static_cast<unsigned char>(c));
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const std::string name = trimmed(row[2]);
        if (!hex || name.empty() || into.contains(key)) {
            continue;
        }
        into[key] = name;
    }
    if (into.empty()) {
        std::cerr << "make_vendors_json: no assignments in " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make_vendors_json MA-L.csv MA-M.csv MA-S.csv OUTPUT\n";
        return 2;
    }
    nlohmann::json registry = {{"version", 1},
                               {"mal", nlohmann::json::object()},
                               {"mam", nlohmann::json::object()},
                               {"mas", nlohmann::json::object()}};
    if (!readAssignments(argv[1], 6, registry["mal"]) ||
        !readAssignments(argv[2], 7, registry["mam"]) ||
        !readAssignments(argv[3], 9, registry["mas"])) {
        return 1;
    }
    const std::filesystem::path output = argv[4];
    const auto temporary = std::filesystem::path(output).concat(".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << registry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        if (!out) {
            std::cerr << "make_vendors_json: cannot write " << temporary << "\n";
            return 1;
        }
    }
    std::filesystem::rename(temporary, output);
    return 0;
}
