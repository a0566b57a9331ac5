#include "core/model/target_list_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "core/model/ipv4.h"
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

// The longest break (U+2028, three bytes) less its last byte: what the end of a piece may hold
// of a break that the next piece completes.
constexpr std::size_t kBreakPrefixBytes = 2;

// Whether the break starting with `c` starts a new line in a text editor: the other breaks
// (VT, FF, NEL, U+2028, U+2029) are shown, or not, within one numbered line.
bool endsEditorLine(char c) {
    return c == '\n' || c == '\r';
}

} // namespace

// Collects the targets of one file in time linear in its size. Addresses are kept as
// disjoint, non-adjacent intervals, so a block already collected (a file that repeats one
// /17 a million times) costs one look-up, not one insertion per address. The first new address
// past the limit ends the list and the reading. Refused entries are counted; only the first few
// are kept.
class TargetListReader::Collector {
public:
    bool cut() const { return m_result.cutAtLine.has_value(); }

    void addEntry(std::string_view entry, int lineNumber) {
        if (const auto single = IPv4::uint32(entry)) {
            if (m_count >= TargetFileParser::maxAddresses && !contains(*single)) {
                m_result.cutAtLine = lineNumber;
                return;
            }
            insert(*single, *single);
            ++m_result.parsedTokenCount;
            return;
        }
        auto block = ScanRange::cidr(entry);
        if (!block) {
            block = ScanRange::range(entry);
        }
        const std::int64_t size = block ? block->hostCount() : 0;
        if (!block || size > TargetFileParser::maxAddresses ||
            size + m_count > TargetFileParser::maxAddresses) {
            refuse(entry, lineNumber);
            return;
        }
        insert(block->lowerBound(), block->upperBound());
        ++m_result.parsedTokenCount;
    }

    TargetFileParser::Result finish() {
        // The intervals are disjoint and in order: their addresses come out unique and sorted.
        m_result.targets.reserve(static_cast<std::size_t>(m_count));
        for (const auto& [lower, upper] : m_intervals) {
            for (std::uint64_t v = lower; v <= upper; ++v) {
                m_result.targets.push_back(IPv4::string(static_cast<std::uint32_t>(v)));
            }
        }
        return std::move(m_result);
    }

private:
    bool contains(std::uint32_t value) const {
        auto it = m_intervals.upper_bound(value);
        return it != m_intervals.begin() && std::prev(it)->second >= value;
    }

    void refuse(std::string_view entry, int lineNumber) {
        if (m_result.invalidLines.size() < TargetFileParser::maxListedInvalidLines) {
            m_result.invalidLines.push_back({lineNumber, std::string(entry)});
        }
        ++m_result.invalidLineCount;
    }

    // Adds [lower, upper], merging every interval it overlaps or touches.
    void insert(std::uint32_t lower, std::uint32_t upper) {
        std::uint64_t low = lower;
        std::uint64_t high = upper;
        auto it = m_intervals.upper_bound(lower);
        if (it != m_intervals.begin() && std::uint64_t{std::prev(it)->second} + 1 >= low) {
            --it;
        }
        while (it != m_intervals.end() && it->first <= high + 1) {
            low = std::min<std::uint64_t>(low, it->first);
            high = std::max<std::uint64_t>(high, it->second);
            m_count -= static_cast<std::int64_t>(it->second) - it->first + 1;
            it = m_intervals.erase(it);
        }
        m_intervals.emplace(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
        m_count += static_cast<std::int64_t>(high - low + 1);
    }

    std::map<std::uint32_t, std::uint32_t> m_intervals; // lower -> upper, inclusive
    std::int64_t m_count = 0;                           // addresses in m_intervals
    TargetFileParser::Result m_result;
};

TargetListReader::TargetListReader(std::stop_token stop)
    : m_collector(std::make_unique<Collector>()), m_stop(std::move(stop)) {}

TargetListReader::~TargetListReader() = default;

bool TargetListReader::wantsMore() const {
    return !m_collector->cut() && !m_stop.stop_requested();
}

void TargetListReader::feed(std::string_view bytes) {
    if (!wantsMore()) {
        return;
    }
    if (m_open.empty()) {
        // Most of a piece is whole entries: only the open one at its end is copied.
        const std::size_t read = readComplete(bytes, false);
        m_open.assign(bytes.substr(read));
        return;
    }
    m_open.append(bytes);
    m_open.erase(0, readComplete(m_open, false));
}

TargetFileParser::Result TargetListReader::finish() {
    if (wantsMore()) {
        readComplete(m_open, true);
    }
    m_open.clear();
    return m_collector->finish();
}

std::size_t TargetListReader::readComplete(std::string_view bytes, bool atEnd) {
    std::size_t entryStart = 0;
    std::size_t i = m_scanFrom;
    while (wantsMore()) {
        std::size_t breakLength = 0;
        while (i < bytes.size() && bytes[i] != ',' && (breakLength = lineBreakAt(bytes, i)) == 0) {
            ++i;
        }
        // A CR ends the piece: whether an LF follows, making one break of both, is not known.
        const bool waitForLineFeed = i + 1 == bytes.size() && bytes[i] == '\r' && !atEnd;
        if (i == bytes.size() || waitForLineFeed) {
            if (atEnd) {
                readPiece(bytes.substr(entryStart));
                endLine(false);
                entryStart = bytes.size();
            } else {
                // The last bytes may begin a break the next piece completes: look at them again.
                m_scanFrom = waitForLineFeed ? i - entryStart
                                             : std::max(i, entryStart + kBreakPrefixBytes) -
                                                   kBreakPrefixBytes - entryStart;
            }
            return entryStart;
        }
        readPiece(bytes.substr(entryStart, i - entryStart));
        if (bytes[i] == ',') {
            ++i;
        } else {
            endLine(endsEditorLine(bytes[i]));
            i += breakLength;
        }
        entryStart = i;
    }
    m_scanFrom = 0;
    return bytes.size();
}

// Splitting a line at its commas and trimming each piece reads what trimming the line first
// would: only whether the line is a comment needs its first piece.
void TargetListReader::readPiece(std::string_view piece) {
    const auto entry = text::trimSpacesAndTabs(piece);
    if (m_line == LineKind::unknown) {
        m_line = !entry.empty() && entry.front() == '#' ? LineKind::comment : LineKind::entries;
    }
    if (m_line == LineKind::entries && !entry.empty()) {
        m_collector->addEntry(entry, m_lineNumber);
    }
}

void TargetListReader::endLine(bool numbered) {
    if (numbered) {
        ++m_lineNumber;
    }
    m_line = LineKind::unknown;
}

} // namespace quarry
