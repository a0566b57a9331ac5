#include "core/model/target_file_parser.h"

#include <algorithm>
#include <fstream>
#include <unordered_set>

#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/text/unicode_text.h"

namespace quarry {

namespace {

// Length of the line break starting at `i`, or 0. CR LF is one break; so are VT, FF, NEL
// (U+0085), LINE SEPARATOR (U+2028) and PARAGRAPH SEPARATOR (U+2029).
std::size_t lineBreakAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\v' || c == '\f') {
        return 1;
    }
    if (c == '\r') {
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
        return 2;
    }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        const auto last = static_cast<unsigned char>(text[i + 2]);
        if (last == 0xA8 || last == 0xA9) {
            return 3;
        }
    }
    return 0;
}

class Collector {
public:
    void addLine(std::string_view line, int lineNumber) {
        std::size_t start = 0;
        while (start <= line.size()) {
            const auto comma = line.find(',', start);
            const auto end = comma == std::string_view::npos ? line.size() : comma;
            const auto entry = text::trimSpacesAndTabs(line.substr(start, end - start));
            if (!entry.empty()) {
                addEntry(entry, lineNumber);
            }
            if (comma == std::string_view::npos) {
                break;
            }
            start = comma + 1;
        }
    }

    bool overLimit() const {
        return static_cast<std::int64_t>(m_targets.size()) > TargetFileParser::maxAddresses;
    }

    TargetFileParser::Result finish() {
        std::vector<std::uint32_t> sorted(m_targets.begin(), m_targets.end());
        std::sort(sorted.begin(), sorted.end());
        m_result.targets.reserve(sorted.size());
        for (const auto value : sorted) {
            m_result.targets.push_back(IPv4::string(value));
        }
        return std::move(m_result);
    }

private:
    void addEntry(std::string_view entry, int lineNumber) {
        if (const auto single = IPv4::uint32(entry)) {
            m_targets.insert(*single);
            ++m_result.parsedTokenCount;
            return;
        }
        auto block = ScanRange::cidr(entry);
        if (!block) {
            block = ScanRange::range(entry);
        }
        const std::int64_t size = block ? block->hostCount() : 0;
        if (!block || size > TargetFileParser::maxAddresses ||
            size + static_cast<std::int64_t>(m_targets.size()) > TargetFileParser::maxAddresses) {
            m_result.invalidLines.push_back({lineNumber, std::string(entry)});
            return;
        }
        for (std::uint64_t v = block->lowerBound(); v <= block->upperBound(); ++v) {
            m_targets.insert(static_cast<std::uint32_t>(v));
        }
        ++m_result.parsedTokenCount;
    }

    std::unordered_set<std::uint32_t> m_targets;
    TargetFileParser::Result m_result;
};

} // namespace

TargetFileParser::ParseError TargetFileParser::ParseError::unreadable(std::filesystem::path file) {
    return ParseError(Kind::unreadable, std::move(file));
}

TargetFileParser::ParseError TargetFileParser::ParseError::noTargets() {
    return ParseError(Kind::noTargets, {});
}

std::string TargetFileParser::ParseError::description() const {
    if (m_kind == Kind::noTargets) {
        return L("Le fichier ne contient aucune adresse IP, CIDR ou plage valide.",
                 "The file contains no valid IP address, CIDR, or range.");
    }
    const std::string name = m_file.filename().string();
    return L("Impossible de lire " + name + ".", "Could not read " + name + ".");
}

quarry::Result<TargetFileParser::Result, TargetFileParser::ParseError>
TargetFileParser::parse(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || size > maxFileBytes || !in) {
        return unexpected(ParseError::unreadable(file));
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that grew while being read is read up to the size seen first.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad() || !text::isValidUtf8(bytes)) {
        return unexpected(ParseError::unreadable(file));
    }
    // Spreadsheets save CSV with a byte-order mark; it is not part of the first target.
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return parseText(text);
}

TargetFileParser::Result TargetFileParser::parseText(std::string_view text) {
    Collector collector;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        std::size_t breakLength = 0;
        while (end < text.size() && (breakLength = lineBreakAt(text, end)) == 0) {
            ++end;
        }
        const auto line = text.substr(start, end - start);
        start = end + breakLength;
        if (line.empty()) {
            continue;
        }
        ++lineNumber;
        const auto trimmed = text::trimSpacesAndTabs(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            continue;
        }
        collector.addLine(trimmed, lineNumber);
        if (collector.overLimit()) {
            break;
        }
    }
    return collector.finish();
}

} // namespace quarry
