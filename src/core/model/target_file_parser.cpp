#include "core/model/target_file_parser.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/text/byte_size_text.h"
#include "core/text/shown_file_name.h"
#include "core/text/system_error_text.h"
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

// Whether the break starting with `c` starts a new line in a text editor: the other breaks
// (VT, FF, NEL, U+2028, U+2029) are shown, or not, within one numbered line.
bool endsEditorLine(char c) {
    return c == '\n' || c == '\r';
}

// Collects the targets of one file in time linear in its size. Addresses are kept as
// disjoint, non-adjacent intervals, so a block already collected (a file that repeats one
// /17 a million times) costs one look-up, not one insertion per address. The first new address
// past the limit ends the list and the reading. Refused entries are counted; only the first few
// are kept.
class Collector {
public:
    void addLine(std::string_view line, int lineNumber) {
        std::size_t start = 0;
        while (start <= line.size() && !cut()) {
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

    bool cut() const { return m_result.cutAtLine.has_value(); }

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

} // namespace

TargetFileParser::ParseError TargetFileParser::ParseError::unreadable(std::filesystem::path file,
                                                                      Reason reason, int error) {
    return ParseError(Kind::unreadable, std::move(file), reason, error);
}

TargetFileParser::ParseError TargetFileParser::ParseError::noTargets() {
    return ParseError(Kind::noTargets, {}, Reason::other, 0);
}

std::string TargetFileParser::ParseError::description() const {
    if (m_kind == Kind::noTargets) {
        return L("Le fichier ne contient aucune adresse IP, CIDR ou plage valide.",
                 "The file contains no valid IP address, CIDR, or range.");
    }
    const std::string name = shownFileName(m_file);
    switch (m_reason) {
    case Reason::isFolder:
        return L("Impossible de lire " + name + " : c'est un dossier, pas un fichier.",
                 "Could not read " + name + ": it is a folder, not a file.");
    case Reason::trailingSlash:
        return L("Impossible de lire " + name +
                     " : un nom de fichier ne finit pas par «\u00A0/\u00A0».",
                 "Could not read " + name + ": a file name does not end with \"/\".");
    case Reason::tooLarge: {
        const std::string size = mebibyteText(TargetFileParser::maxFileBytes);
        return L("Impossible de lire " + name + " : le fichier dépasse " + size + ".",
                 "Could not read " + name + ": the file is larger than " + size + ".");
    }
    case Reason::notRegularFile:
        return L("Impossible de lire " + name +
                     " : ce n'est pas un fichier ordinaire (un tube ou un périphérique ne "
                     "s'importe pas).",
                 "Could not read " + name +
                     ": it is not a regular file (a pipe or a device cannot be imported).");
    case Reason::socket:
        return L("Impossible de lire " + name + " : c'est un socket, pas un fichier.",
                 "Could not read " + name + ": it is a socket, not a file.");
    case Reason::notUtf8:
        return L("Impossible de lire " + name + " : ce n'est pas du texte UTF-8.",
                 "Could not read " + name + ": it is not UTF-8 text.");
    case Reason::other:
        break;
    }
    if (m_error != 0) {
        return L("Impossible de lire " + name + " : ", "Could not read " + name + ": ") +
               systemErrorText(m_error) + ".";
    }
    return L("Impossible de lire " + name + ".", "Could not read " + name + ".");
}

namespace {

using Reason = TargetFileParser::ParseError::Reason;

// Why a file could not be read: a reason the user can act on, or the errno behind it.
struct ReadFailure {
    Reason reason = Reason::other;
    int error = 0;
};

// Reads up to `limit` bytes, or one more to show that there were more. Pipes, FIFOs and
// terminals have no size to ask for beforehand, and a file can grow while it is read, so every
// stream is read to its end this way.
quarry::Result<std::string, ReadFailure> readAtMost(int fd, std::uintmax_t limit,
                                                    std::string bytes) {
    constexpr std::size_t chunk = 64 * 1024;
    while (bytes.size() <= limit) {
        const std::size_t before = bytes.size();
        bytes.resize(before + chunk);
        const ssize_t n = ::read(fd, bytes.data() + before, chunk);
        if (n < 0 && errno == EINTR) {
            bytes.resize(before);
            continue;
        }
        if (n < 0) {
            return unexpected(errno == EISDIR ? ReadFailure{Reason::isFolder}
                                              : ReadFailure{Reason::other, errno});
        }
        bytes.resize(before + static_cast<std::size_t>(n));
        if (n == 0) {
            return bytes;
        }
    }
    return unexpected(ReadFailure{Reason::tooLarge});
}

// open() cannot open a socket (ENXIO): the kind of file says more than the system's text.
ReadFailure openFailure(const std::string& path, int error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
        return {Reason::socket};
    }
    return {Reason::other, error};
}

quarry::Result<std::string, ReadFailure> readWholeFile(const std::filesystem::path& file,
                                                       TargetFileParser::Sources sources) {
    const bool filesOnly = sources == TargetFileParser::Sources::regularFilesOnly;
    const std::string& path = file.native();
    struct stat info {};
    // A folder is refused before it is opened, and "name/" never reads a file called name.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return unexpected(ReadFailure{Reason::isFolder});
    }
    if (!path.empty() && path.back() == '/') {
        return unexpected(ReadFailure{Reason::trailingSlash});
    }
    // A FIFO blocks here until a writer opens it, as any reader of one does, unless only files
    // are wanted: then the open never waits, and what was opened is checked, not the name,
    // which could have been replaced in between.
    const int fd =
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (filesOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        return unexpected(openFailure(path, errno));
    }
    const bool known = ::fstat(fd, &info) == 0;
    if (filesOnly && (!known || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return unexpected(ReadFailure{Reason::notRegularFile});
    }
    std::string bytes;
    if (known && S_ISREG(info.st_mode)) {
        // A file too large is refused by its size, not after reading it up to the limit.
        if (static_cast<std::uintmax_t>(info.st_size) > TargetFileParser::maxFileBytes) {
            ::close(fd);
            return unexpected(ReadFailure{Reason::tooLarge});
        }
        bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
    }
    auto read = readAtMost(fd, TargetFileParser::maxFileBytes, std::move(bytes));
    ::close(fd);
    return read;
}

} // namespace

quarry::Result<TargetFileParser::Result, TargetFileParser::ParseError>
TargetFileParser::parse(const std::filesystem::path& file, Sources sources, std::stop_token stop) {
    auto bytes = readWholeFile(file, sources);
    if (!bytes) {
        return unexpected(ParseError::unreadable(file, bytes.error().reason, bytes.error().error));
    }
    if (!text::isValidUtf8(*bytes)) {
        return unexpected(ParseError::unreadable(file, Reason::notUtf8));
    }
    // Spreadsheets save CSV with a byte-order mark; it is not part of the first target.
    std::string_view text = *bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return parseText(text, std::move(stop));
}

TargetFileParser::Result TargetFileParser::parseText(std::string_view text, std::stop_token stop) {
    Collector collector;
    int lineNumber = 1;
    std::size_t start = 0;
    while (start < text.size() && !stop.stop_requested() && !collector.cut()) {
        std::size_t end = start;
        std::size_t breakLength = 0;
        while (end < text.size() && (breakLength = lineBreakAt(text, end)) == 0) {
            ++end;
        }
        const auto line = text::trimSpacesAndTabs(text.substr(start, end - start));
        if (!line.empty() && line.front() != '#') {
            collector.addLine(line, lineNumber);
        }
        if (breakLength > 0 && endsEditorLine(text[end])) {
            ++lineNumber;
        }
        start = end + breakLength;
    }
    return collector.finish();
}

} // namespace quarry
