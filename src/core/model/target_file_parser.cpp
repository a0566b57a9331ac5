#include "core/model/target_file_parser.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/model/localization.h"
#include "core/model/target_list_reader.h"
#include "core/text/byte_size_text.h"
#include "core/text/shown_file_name.h"
#include "core/text/system_error_text.h"
#include "core/text/unicode_text.h"

namespace quarry {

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

// open() cannot open a socket (ENXIO): the kind of file says more than the system's text.
ReadFailure openFailure(const std::string& path, int error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
        return {Reason::socket};
    }
    return {Reason::other, error};
}

// Opens the list for reading, once it is known to be one: a folder, a name ending in "/", a
// regular file past maxFileBytes (by its size) or, when only files are wanted, anything else
// than a regular file is refused before any byte is read.
quarry::Result<int, ReadFailure> openList(const std::filesystem::path& file,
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
    // A file too large is refused by its size, not after reading it up to the limit.
    if (known && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) > TargetFileParser::maxFileBytes) {
        ::close(fd);
        return unexpected(ReadFailure{Reason::tooLarge});
    }
    return fd;
}

// How many of `bytes` end on a character boundary: an incomplete UTF-8 sequence at the end
// waits for the read that completes it. Bytes that begin no sequence count as whole, for the
// check to refuse.
std::size_t wholeCharacters(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
        const auto c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) {
            continue; // a continuation byte
        }
        const std::size_t length = (c & 0xE0) == 0xC0   ? 2
                                   : (c & 0xF0) == 0xE0 ? 3
                                   : (c & 0xF8) == 0xF0 ? 4
                                                        : 1;
        return length > back ? size - back : size;
    }
    return size;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How much of the list is read.
enum class Extent {
    // A stream, which may go on without end: up to the cut.
    toTheCut,
    // A regular file, bounded by its size: to its end, so that a byte that is not text past the
    // cut refuses it as one before the cut does. What follows the cut is checked, not read as
    // targets.
    whole,
};

// Reads the list as its bytes come, to the extent asked: a pipe that goes on past the
// addresses one scan covers is not read to its end. Pipes, FIFOs and terminals have no size to
// ask for beforehand, and a file can grow while it is read, so past maxFileBytes read the list
// is refused whatever its kind.
quarry::Result<TargetFileParser::Result, ReadFailure> readList(int fd, Extent extent,
                                                               std::stop_token stop) {
    constexpr std::size_t chunk = 64 * 1024;
    const auto wantsBytes = [&](const TargetListReader& reader) {
        return reader.wantsMore() || (extent == Extent::whole && !stop.stop_requested());
    };
    TargetListReader reader(stop);
    std::string pending; // read, not yet handed over: the end of a character, or of the mark
    bool markChecked = false;
    std::uintmax_t total = 0;
    while (wantsBytes(reader)) {
        const std::size_t before = pending.size();
        pending.resize(before + chunk);
        const ssize_t n = ::read(fd, pending.data() + before, chunk);
        pending.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return unexpected(errno == EISDIR ? ReadFailure{Reason::isFolder}
                                              : ReadFailure{Reason::other, errno});
        }
        if (n == 0) {
            if (!text::isValidUtf8(pending)) {
                return unexpected(ReadFailure{Reason::notUtf8});
            }
            reader.feed(pending);
            break;
        }
        total += static_cast<std::uintmax_t>(n);
        if (total > TargetFileParser::maxFileBytes) {
            return unexpected(ReadFailure{Reason::tooLarge});
        }
        // Spreadsheets save CSV with a byte-order mark; it is not part of the first target.
        if (!markChecked) {
            if (pending.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(pending)) {
                continue;
            }
            if (pending.starts_with(kByteOrderMark)) {
                pending.erase(0, kByteOrderMark.size());
            }
            markChecked = true;
        }
        const std::string_view whole(pending.data(), wholeCharacters(pending));
        if (!text::isValidUtf8(whole)) {
            return unexpected(ReadFailure{Reason::notUtf8});
        }
        reader.feed(whole);
        pending.erase(0, whole.size());
    }
    return reader.finish();
}

// A regular file is read whole; anything else, to the cut.
Extent extentOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? Extent::whole : Extent::toTheCut;
}

} // namespace

quarry::Result<TargetFileParser::Result, TargetFileParser::ParseError>
TargetFileParser::parse(const std::filesystem::path& file, Sources sources, std::stop_token stop) {
    const auto fd = openList(file, sources);
    if (!fd) {
        return unexpected(ParseError::unreadable(file, fd.error().reason, fd.error().error));
    }
    auto read = readList(*fd, extentOf(*fd), std::move(stop));
    ::close(*fd);
    if (!read) {
        return unexpected(ParseError::unreadable(file, read.error().reason, read.error().error));
    }
    return std::move(read).value();
}

TargetFileParser::Result TargetFileParser::parseText(std::string_view text, std::stop_token stop) {
    TargetListReader reader(std::move(stop));
    reader.feed(text);
    return reader.finish();
}

} // namespace quarry
