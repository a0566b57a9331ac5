#include "app/updater/archive_extractor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <vector>

#include "core/text/visible_text.h"
#include "fake_release.h"
#include "fake_unprivileged_user.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using test::ZipEntry;
using Type = ZipEntry::Type;

struct Fixture {
    QTemporaryDir dir;
    fs::path archive() const { return fs::path(dir.path().toStdString()) / "a.zip"; }
    fs::path out() const { return fs::path(dir.path().toStdString()) / "sub" / "out"; }

    std::optional<ExtractionFailure> extract(const std::vector<ZipEntry>& entries,
                                             archive_extractor::Limits limits = {}) {
        return extractBytes(test::makeZip(entries), limits);
    }

    std::optional<ExtractionFailure> extractBytes(const std::string& zip,
                                                  archive_extractor::Limits limits = {}) {
        std::ofstream(archive(), std::ios::binary) << zip;
        fs::create_directories(out());
        return archive_extractor::extract(archive(), out(), limits);
    }
};

TEST(ArchiveExtractorTest, ExpandsAGoodArchiveWithModesAndDownwardLinks) {
    // A ZIP stored inside as it is must not be taken for the archive's end.
    const std::string inner = test::makeZip({{"Q.app/bin/quarrymap", "x"}});
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "with ZIP64 end records" : "with plain end records");
        Fixture f;
        const auto failure =
            f.extractBytes(test::makeZip({{"Q.app/", "", Type::directory},
                                          {"Q.app/bin/quarrymap", "#!/bin/sh\n"},
                                          {"Q.app/share/data.txt", "data"},
                                          {"Q.app/share/inner.zip", inner, Type::file, -1, true},
                                          {"Q.app/share/current", "data.txt", Type::symlink}},
                                         zip64));
        ASSERT_FALSE(failure) << failure->description();
        const fs::path app = f.out() / "Q.app";
        EXPECT_TRUE(fs::is_regular_file(app / "share/data.txt"));
        EXPECT_EQ(fs::file_size(app / "share/inner.zip"), inner.size());
        EXPECT_TRUE(fs::is_symlink(app / "share/current"));
        EXPECT_NE(fs::status(app / "bin/quarrymap").permissions() & fs::perms::owner_exec,
                  fs::perms::none);
    }
}

// The archive as a download that stopped inside its central directory, whose end record is
// 22 bytes long.
std::string cutInItsDirectory(std::string zip) {
    zip.resize(zip.size() - 30);
    return zip;
}

// The archive as a download that stopped right after a ZIP stored inside it, whose end record
// (22 bytes, no comment) comes first; `extra` bytes of what followed arrived too.
template <std::size_t extra> std::string cutAfterTheZipInside(std::string zip) {
    zip.resize(zip.find("PK\x05\x06") + 22 + extra);
    return zip;
}

// The first entry's uncompressed size, in its local header and in the central directory, made
// 1 byte.
std::string declaringOneByte(std::string zip) {
    const auto local = zip.find("PK\x03\x04");
    const auto central = zip.find("PK\x01\x02");
    zip.replace(local + 22, 4, std::string("\x01\0\0\0", 4));
    zip.replace(central + 24, 4, std::string("\x01\0\0\0", 4));
    return zip;
}

// The first entry made a Unix file of `type` (the high half of its external attributes).
template <unsigned type> std::string ofUnixType(std::string zip) {
    const auto central = zip.find("PK\x01\x02");
    const unsigned mode = type | 0644;
    zip[central + 40] = static_cast<char>(mode & 0xFF);
    zip[central + 41] = static_cast<char>(mode >> 8);
    return zip;
}

// The name "Q.app/PLACEHOLDR" turned into one that is not UTF-8, though marked UTF-8 (bit 11 of
// the flags of the local header and of the central directory's).
std::string nameNotUtf8(std::string zip) {
    for (auto at = zip.find("PLACEHOLDR"); at != std::string::npos; at = zip.find("PLACEHOLDR")) {
        zip.replace(at, 10, "PLA\xFF\xFEHOLDR");
    }
    for (std::size_t at = 0; at + 10 < zip.size(); ++at) {
        if (zip.compare(at, 4, "PK\x03\x04") == 0) {
            zip[at + 7] = static_cast<char>(zip[at + 7] | 0x08);
        } else if (zip.compare(at, 4, "PK\x01\x02") == 0) {
            zip[at + 9] = static_cast<char>(zip[at + 9] | 0x08);
        }
    }
    return zip;
}

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void putLittleEndian(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i, value >>= 8) {
        bytes[at + i] = static_cast<char>(value & 0xFF);
    }
}

// A ZIP archive without a comment, in its three parts.
struct ZipParts {
    std::string entries;   // local headers and data
    std::string directory; // the central directory
    std::string end;       // the end record, 22 bytes
};

ZipParts partsOf(const std::string& zip) {
    const std::string end = zip.substr(zip.size() - 22);
    const std::size_t at = littleEndian32(end, 16);
    return {zip.substr(0, at), zip.substr(at, littleEndian32(end, 12)), end};
}

// The length of each record of the directory.
std::vector<std::size_t> recordLengths(const std::string& directory) {
    const auto field = [&directory](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(directory[at]) |
                                        static_cast<unsigned char>(directory[at + 1]) << 8);
    };
    std::vector<std::size_t> lengths;
    for (std::size_t at = 0; at < directory.size(); at += lengths.back()) {
        lengths.push_back(46 + field(at + 28) + field(at + 30) + field(at + 32));
    }
    return lengths;
}

// The directory without its last record.
std::string withoutLastRecord(const std::string& directory) {
    return directory.substr(0, directory.size() - recordLengths(directory).back());
}

// The directory without its first record, every local header's place written 1 byte earlier.
std::string withoutFirstRecordOneByteEarlier(const std::string& directory) {
    const auto lengths = recordLengths(directory);
    std::string rest = directory.substr(lengths.front());
    std::size_t at = 0;
    for (auto length = lengths.begin() + 1; length != lengths.end(); at += *length++) {
        putLittleEndian(rest, at + 42, littleEndian32(rest, at + 42) - 1, 4);
    }
    return rest;
}

// An end record naming `records` records in `size` bytes at `at`, with `comment` after it.
std::string endRecord(std::string end, std::size_t records, std::size_t size, std::size_t at,
                      const std::string& comment = {}) {
    putLittleEndian(end, 8, records, 2);
    putLittleEndian(end, 10, records, 2);
    putLittleEndian(end, 12, size, 4);
    putLittleEndian(end, 16, at, 4);
    putLittleEndian(end, 20, comment.size(), 2);
    return end + comment;
}

// The archive with `comment` after its end record.
std::string withComment(std::string zip, const std::string& comment) {
    putLittleEndian(zip, zip.size() - 2, comment.size(), 2);
    return zip + comment;
}

// Two directories, one after the other, each with its end record: one that lists every entry
// and one that lists all but the last, which comes first or last.
template <bool fullerLast> std::string withTwoDirectories(std::string zip) {
    const ZipParts parts = partsOf(zip);
    const std::size_t count = littleEndian32(parts.end, 8) & 0xFFFF;
    std::pair<std::string, std::size_t> directories[] = {
        {withoutLastRecord(parts.directory), count - 1}, {parts.directory, count}};
    if (!fullerLast) {
        std::swap(directories[0], directories[1]);
    }
    std::string file = parts.entries;
    for (const auto& [directory, records] : directories) {
        file += directory + endRecord(parts.end, records, directory.size(), file.size());
    }
    return file;
}

// A directory that lists all but the last entry ends the file, its comment holding one that
// lists all but the first. That one's end record and records name places 1 byte too early: the
// archive library used to read it from its size before the record, and its records' places as
// shifted by that much.
std::string withAnotherDirectoryInTheComment(std::string zip) {
    const ZipParts parts = partsOf(zip);
    const std::size_t count = littleEndian32(parts.end, 8) & 0xFFFF;
    const std::string fewer = withoutLastRecord(parts.directory);
    const std::string other = withoutFirstRecordOneByteEarlier(parts.directory);
    const std::size_t otherAt = parts.entries.size() + fewer.size() + 22;
    const std::string comment = other + endRecord(parts.end, count - 1, other.size(), otherAt - 1);
    return parts.entries + fewer +
           endRecord(parts.end, count - 1, fewer.size(), parts.entries.size(), comment);
}

// The first local header under Q.app/bin names "Q.app/Min/…", its directory "Q.app/bin/…".
std::string localNameChanged(std::string zip) {
    const auto local = zip.find("PK\x03\x04");
    const auto name = zip.find("Q.app/bin", local);
    zip[name + 6] = 'M';
    return zip;
}

std::string withTrailingBytes(std::string zip) {
    return zip + "trailing bytes";
}

// The end record names a directory past its own place.
std::string endNamingPastItself(std::string zip) {
    putLittleEndian(zip, zip.size() - 6, 0x7FFFFFF0, 4);
    return zip;
}

// The ZIP64 locator names the file's first byte as its end record's place.
std::string zip64LocatorLying(std::string zip) {
    putLittleEndian(zip, zip.rfind("PK\x06\x07") + 8, 0, 8);
    return zip;
}

TEST(ArchiveExtractorTest, RefusesHostileArchivesAndWritesNothingOutside) {
    const LanguageGuard english(AppLanguage::en);
    const std::string big(4 << 20, '\0'); // compresses to a few kilobytes
    std::string deep;                     // 22 folders of 200 characters: past PATH_MAX
    for (int i = 0; i < 22; ++i) {
        deep += std::string(200, 'd') + "/";
    }
    using Kind = ExtractionFailure::Kind;
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        Kind refusal;
        archive_extractor::Limits limits = {};
        std::string shown = {};                       // a part of the description, when it matters
        std::string (*damage)(std::string) = nullptr; // what happened to the archive's bytes
        bool zip64 = false;                           // with ZIP64 end records
    };
    const std::vector<ZipEntry> whole{{"Q.app/", "", Type::directory},
                                      {"Q.app/bin/quarrymap", "#!/bin/sh\n"},
                                      {"Q.app/share/data.txt", "data"}};
    const std::vector<ZipEntry> holdingAZip{{"Q.app/", "", Type::directory},
                                            {"Q.app/share/inner.zip",
                                             test::makeZip({{"Q.app/bin/quarrymap", "x"}}),
                                             Type::file, -1, true},
                                            {"Q.app/bin/quarrymap", "#!/bin/sh\n"}};
    const std::vector<ZipEntry> holdingAZip64{{"Q.app/", "", Type::directory},
                                              {"Q.app/share/inner.zip",
                                               test::makeZip({{"Q.app/bin/quarrymap", "x"}}, true),
                                               Type::file, -1, true},
                                              {"Q.app/bin/quarrymap", "#!/bin/sh\n"}};
    const std::string fiveMegabytes(5 << 20, 'x');
    const Case cases[] = {
        {"parent traversal", {{"../escaped", "x"}}, Kind::unsafePath},
        {"traversal inside a path", {{"Q.app/../../escaped", "x"}}, Kind::unsafePath},
        {"absolute path", {{"/tmp/quarrymap-escaped", "x"}}, Kind::unsafePath},
        {"link leaving the folder",
         {{"Q.app/l", "../../..", Type::symlink}},
         Kind::linkLeavesFolder},
        {"absolute link", {{"Q.app/l", "/etc", Type::symlink}}, Kind::linkLeavesFolder},
        {"link with a chain",
         {{"d/b", "c", Type::symlink}, {"a", "d/b/../..", Type::symlink}},
         Kind::linkLeavesFolder},
        {"write through a link",
         {{"Q.app/l", "x", Type::symlink}, {"Q.app/x/", "", Type::directory}, {"Q.app/l/f", "y"}},
         Kind::writeThroughLink},
        {"a file in place of a link",
         {{"Q.app/x/", "", Type::directory}, {"Q.app/l", "x", Type::symlink}, {"Q.app/l", "y"}},
         Kind::writeThroughLink},
        {"too many entries",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}},
         Kind::tooManyEntries,
         {2, 1 << 20}},
        {"expands too far", {{"bomb", big}}, Kind::tooLarge, {100, 1 << 20}},
        // The library would reach it by moving the whole process's current folder.
        {"a path that reaches PATH_MAX", {{deep + "f", "x"}}, Kind::pathTooLong},
        {"cut inside its central directory",
         whole,
         Kind::incomplete,
         {},
         "the download is incomplete",
         cutInItsDirectory},
        {"cut right after a ZIP stored inside",
         holdingAZip,
         Kind::incomplete,
         {},
         "the download is incomplete",
         cutAfterTheZipInside<0>},
        {"cut after a ZIP stored inside and its data descriptor",
         holdingAZip,
         Kind::incomplete,
         {},
         "the download is incomplete",
         cutAfterTheZipInside<16>},
        {"cut right after a ZIP64 archive stored inside",
         holdingAZip64,
         Kind::incomplete,
         {},
         "the download is incomplete",
         cutAfterTheZipInside<0>},
        // Ends that no download cut short can show: trying again cannot help.
        {"bytes after the end record",
         whole,
         Kind::damaged,
         {},
         "the archive is damaged",
         withTrailingBytes},
        {"an end record naming a directory past itself",
         whole,
         Kind::damaged,
         {},
         "the archive is damaged",
         endNamingPastItself},
        {"a ZIP64 locator naming another place",
         whole,
         Kind::damaged,
         {},
         "the archive is damaged",
         zip64LocatorLying,
         true},
        // Only what the directory checked lists is extracted.
        {"a second directory before the one at the end",
         whole,
         Kind::damaged,
         {},
         "the archive is damaged",
         withTwoDirectories<false>},
        {"a second directory before the one at the end, listing less",
         whole,
         Kind::damaged,
         {},
         "the archive is damaged",
         withTwoDirectories<true>},
        {"a second directory in the comment",
         whole,
         Kind::damaged,
         {},
         "the archive is damaged",
         withAnotherDirectoryInTheComment},
        {"a local header naming another entry than the directory",
         whole,
         Kind::damaged,
         {},
         "the archive is damaged (entry Q.app/Min/quarrymap)",
         localNameChanged},
        {"a stored file larger than its headers say",
         {{"Q.app/f", fiveMegabytes, Type::file, -1, true}},
         Kind::damaged,
         {},
         "the archive is damaged (entry Q.app/f)",
         declaringOneByte},
        {"a compressed file larger than its headers say",
         {{"Q.app/f", fiveMegabytes}},
         Kind::damaged,
         {},
         "the archive is damaged (entry Q.app/f)",
         declaringOneByte},
        {"a FIFO",
         {{"Q.app/fifo", ""}},
         Kind::unsupportedEntry,
         {},
         "unsupported entry in the archive: Q.app/fifo",
         ofUnixType<S_IFIFO>},
        {"a character device",
         {{"Q.app/tty", ""}},
         Kind::unsupportedEntry,
         {},
         "unsupported entry in the archive: Q.app/tty",
         ofUnixType<S_IFCHR>},
        {"a socket",
         {{"Q.app/socket", ""}},
         Kind::unsupportedEntry,
         {},
         "unsupported entry in the archive: Q.app/socket",
         ofUnixType<S_IFSOCK>},
        {"the same file twice",
         {{"Q.app/f", "1"}, {"Q.app/f", "2"}},
         Kind::duplicateEntry,
         {},
         "the archive holds more than one entry named Q.app/f"},
        {"a folder twice",
         {{"Q.app/d/", "", Type::directory}, {"Q.app/d/", "", Type::directory}},
         Kind::duplicateEntry},
        {"a file after a folder of its name",
         {{"Q.app/f/", "", Type::directory}, {"Q.app/f", "x"}},
         Kind::duplicateEntry},
        {"a file named like a folder made for the entries below",
         {{"Q.app/f/x", "1"}, {"Q.app/f", "x", Type::file, 0}},
         Kind::duplicateEntry},
        {"a link over a folder",
         {{"Q.app/d/", "", Type::directory}, {"Q.app/d", "x", Type::symlink}, {"Q.app/d/f", "y"}},
         Kind::duplicateEntry},
        {"a file on the way",
         {{"Q.app/f", "1"}, {"Q.app/f/x", "2"}},
         Kind::duplicateEntry,
         {},
         "named Q.app/f"},
        {"a name with a line feed and a direction override",
         {{"../evil\n\u202Etxt.exe", "x"}},
         Kind::unsafePath,
         {},
         "unsafe path in the archive: ../evil␊\\u202Etxt.exe"},
        {"a name 65,000 bytes long",
         {{std::string(65000, 'n'), "x"}},
         Kind::pathTooLong,
         {},
         "path too long once extracted: " + std::string(119, 'n') + "…"},
        {"the folder itself",
         {{"./", "", Type::directory}},
         Kind::namesFolder,
         {},
         "an entry names the extraction folder itself (./)"},
        {"the folder itself as a file", {{".", "x"}}, Kind::namesFolder, {}, "itself (.)"},
        {"a name marked UTF-8 that is not",
         {{"Q.app/PLACEHOLDR", "x"}},
         Kind::nameNotUtf8,
         {},
         "name that is not valid UTF-8 in the archive: Q.app/PLA\\xFF\\xFEHOLDR",
         nameNotUtf8},
    };
    const fs::path startFolder = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::string zip = test::makeZip(c.entries, c.zip64);
        const auto failure = f.extractBytes(c.damage ? c.damage(zip) : zip, c.limits);
        ASSERT_TRUE(failure.has_value());
        const std::string said = failure->description();
        EXPECT_EQ(failure->kind, c.refusal) << said;
        EXPECT_NE(said.find(c.shown), std::string::npos) << said;
        // Whatever the archive names, the message shows it all and stays short.
        EXPECT_EQ(text::visibleText(said, 1000), said);
        EXPECT_LT(said.size(), 400u);
        EXPECT_EQ(fs::current_path(), startFolder);
        EXPECT_FALSE(fs::exists(f.out().parent_path() / "escaped"));
        EXPECT_FALSE(fs::exists(f.out().parent_path().parent_path() / "escaped"));
        EXPECT_FALSE(fs::exists("/tmp/quarrymap-escaped"));
        // Nothing of a refused archive stays.
        EXPECT_TRUE(fs::is_empty(f.out()));
        // Nothing beside the archive and the output folder.
        std::size_t siblings = 0;
        for (const auto& item : fs::directory_iterator(f.dir.path().toStdString())) {
            (void)item;
            ++siblings;
        }
        EXPECT_EQ(siblings, 2u);
    }
}

// A release's comment is its own: whatever it holds, the archive's entries are extracted.
TEST(ArchiveExtractorTest, ACommentHoldingAnEndSignatureIsFine) {
    const std::string zip = test::makeZip({{"Q.app/", "", Type::directory},
                                           {"Q.app/bin/quarrymap", "#!/bin/sh\n"},
                                           {"Q.app/share/data.txt", "data"}});
    const std::string signature("PK\x05\x06", 4);
    const std::pair<const char*, std::string> comments[] = {
        {"in a sentence", "Built from " + signature + " at noon"},
        {"an empty archive's end record", signature + std::string(18, '\0')},
    };
    for (const auto& [name, comment] : comments) {
        SCOPED_TRACE(name);
        Fixture f;
        const auto failure = f.extractBytes(withComment(zip, comment));
        ASSERT_FALSE(failure) << failure->description();
        EXPECT_TRUE(fs::is_regular_file(f.out() / "Q.app/bin/quarrymap"));
        EXPECT_TRUE(fs::is_regular_file(f.out() / "Q.app/share/data.txt"));
    }
}

TEST(ArchiveExtractorTest, NotAnArchive) {
    Fixture f;
    std::ofstream(f.archive(), std::ios::binary) << "<html>not found</html>";
    fs::create_directories(f.out());
    EXPECT_EQ(archive_extractor::extract(f.archive(), f.out(), {}),
              ExtractionFailure::notAnArchive());
    EXPECT_EQ(archive_extractor::extract(f.archive().parent_path() / "gone.zip", f.out(), {}),
              ExtractionFailure::unreadableArchive(ENOENT));
}

// A disk that fills up is told as the system tells it: here a file size limit stands in for it.
TEST(ArchiveExtractorTest, AWriteThatFailsKeepsTheSystemsReason) {
    Fixture f;
    std::ofstream(f.archive(), std::ios::binary) << test::makeZip(
        {{"Q.app/", "", Type::directory}, {"Q.app/big", std::string(1 << 20, 'x')}});
    fs::create_directories(f.out());
    const std::string outcome = test::textFromChild([&]() -> std::string {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 << 10, 64 << 10};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return "cannot limit file sizes";
        }
        const auto failure = archive_extractor::extract(f.archive(), f.out(), {});
        if (failure != ExtractionFailure::unwritable("Q.app/big", EFBIG)) {
            return failure ? failure->description() : "no failure";
        }
        return {};
    });
    EXPECT_EQ(outcome, "");
}

// The extraction never goes through the current folder: the process may have been started in
// one its user cannot enter (another user's home, a folder locked since).
TEST(ArchiveExtractorTest, ExtractsFromACurrentFolderThatCannotBeEntered) {
    Fixture f;
    const fs::path root = f.dir.path().toStdString();
    std::ofstream(f.archive(), std::ios::binary)
        << test::makeZip({{"Q.app/", "", Type::directory},
                          {"Q.app/bin/quarrymap", "#!/bin/sh\n"},
                          {"Q.app/share/data.txt", "data"},
                          {"Q.app/share/current", "data.txt", Type::symlink}});
    const auto complaint = test::complaintAsUnprivilegedUser(root, [&]() -> std::string {
        const fs::path closed = root / "closed";
        fs::create_directories(closed);
        fs::create_directories(f.out());
        if (::chdir(closed.c_str()) != 0 || ::chmod(closed.c_str(), 0) != 0) {
            return "cannot close the current folder";
        }
        const auto failure = archive_extractor::extract(f.archive(), f.out(), {});
        ::chmod(closed.c_str(), 0700);
        return failure ? failure->description() : "";
    });
    if (!complaint) {
        GTEST_SKIP() << "needs a user whom permissions bind";
    }
    EXPECT_EQ(*complaint, "");
}

} // namespace
} // namespace quarry
