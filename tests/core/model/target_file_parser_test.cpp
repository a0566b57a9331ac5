#include "core/model/target_file_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/model/ipv4.h"
#include "core/model/target_list_reader.h"
#include "support/bound_socket.h"
#include "support/fed_pipe.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

using Lines = std::vector<TargetFileParser::InvalidLine>;
using Targets = std::vector<std::string>;

std::string singles(int count, std::uint32_t first) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            line += ',';
        }
        const std::uint32_t v = first + static_cast<std::uint32_t>(i);
        line += std::to_string(v >> 24) + '.' + std::to_string((v >> 16) & 255) + '.' +
                std::to_string((v >> 8) & 255) + '.' + std::to_string(v & 255);
    }
    return line;
}

TEST(TargetFileParser, MixedFileSortedAndMerged) {
    const auto result = TargetFileParser::parseText("# office\n\n192.168.1.10, 192.168.1.11\r\n"
                                                    "10.0.0.0/30\n10.0.0.1-10.0.0.3\n");
    EXPECT_EQ(result.targets,
              (Targets{"10.0.0.1", "10.0.0.2", "10.0.0.3", "192.168.1.10", "192.168.1.11"}));
    EXPECT_TRUE(result.invalidLines.empty());
    EXPECT_EQ(result.parsedTokenCount, 4);
}

TEST(TargetFileParser, RefusedEntriesKeepTheirLineAndTheRestIsRead) {
    struct Case {
        const char* name;
        std::string text;
        Lines invalid;
        int accepted;
    };
    const Case cases[] = {
        {"name on line 4",
         "10.0.0.1\n10.0.0.2\n10.0.0.3\n10.0.0.4, printer.lan ,10.0.0.5\n",
         {{4, "printer.lan"}},
         5},
        {"empty lines are counted", "10.0.0.1\n\n\nbogus\n", {{4, "bogus"}}, 1},
        {"blank lines and comments are counted", "# a\n  \nbogus\n", {{3, "bogus"}}, 0},
        {"CR LF, CR and LF each end a line",
         "a\r\n\r\nb\rc\n\rd",
         {{1, "a"}, {3, "b"}, {4, "c"}, {6, "d"}},
         0},
        {"no comment after a target", "10.0.0.1 # router\n", {{1, "10.0.0.1 # router"}}, 0},
        // They part entries, but editors show them within one numbered line.
        {"other line breaks",
         "a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9"
         "d\vf\fg\nh",
         {{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}, {1, "f"}, {1, "g"}, {2, "h"}},
         0},
        {"empty pieces", ",, ,10.0.0.1,", {}, 1},
        {"comments only", "# a\n\n   # b\n", {}, 0},
        {"binary bytes",
         std::string("\x00\x01\xff,10.0.0.1", 12),
         {{1, std::string("\x00\x01\xff", 3)}},
         1},
    };
    for (const auto& c : cases) {
        const auto result = TargetFileParser::parseText(c.text);
        EXPECT_EQ(result.invalidLines, c.invalid) << c.name;
        EXPECT_EQ(result.parsedTokenCount, c.accepted) << c.name;
    }
}

TEST(TargetFileParser, BlocksPastTheLimitAreRefusedANewAddressPastItEndsTheList) {
    const auto result = TargetFileParser::parseText(
        "10.0.0.0/15\n10.0.0.0/16\n10.1.0.0/30\n10.1.0.0/29\n10.0.0.1\n192.168.0.1\n10.0.0.2\n");
    EXPECT_EQ(result.invalidLines, (Lines{{1, "10.0.0.0/15"}, {4, "10.1.0.0/29"}}));
    EXPECT_EQ(result.parsedTokenCount, 3) << "an address already listed still reads";
    EXPECT_EQ(result.targets.size(), 65'536u);
    EXPECT_EQ(result.targets.back(), "10.1.0.2");
    EXPECT_EQ(result.cutAtLine, 6);
}

// A list longer than a scan keeps its first addresses in file order, not the lowest ones, and
// the rest of the line and of the file are not read.
TEST(TargetFileParser, TheFirstAddressesOfALongListAreKept) {
    const auto result = TargetFileParser::parseText("10.200.0.1\n" + singles(70'000, 0x0A000000) +
                                                    "\n10.200.0.2\n");
    EXPECT_EQ(result.targets.size(), 65'536u);
    EXPECT_EQ(result.parsedTokenCount, 65'536);
    EXPECT_EQ(result.targets.front(), "10.0.0.0");
    EXPECT_EQ(result.targets[result.targets.size() - 2], "10.0.255.254");
    EXPECT_EQ(result.targets.back(), "10.200.0.1");
    EXPECT_EQ(result.cutAtLine, 2);

    EXPECT_EQ(TargetFileParser::parseText(singles(65'536, 0x0A000000)).cutAtLine, std::nullopt)
        << "exactly a scan's worth";
}

// `count` addresses from `first` on, one a line.
std::string addressLines(int count, std::uint32_t first) {
    std::string text = singles(count, first);
    std::replace(text.begin(), text.end(), ',', '\n');
    return text + "\n";
}

// The line `number` of `text` as an editor shows it (the files here end lines with LF only).
std::string lineOf(const std::string& text, int number) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) {
        start = text.find('\n', start) + 1;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// The cut names the line of the first address not kept, as an editor numbers it, and nothing
// after it is read: not the rest of its line, not the refused or valid entries below it.
TEST(TargetFileParser, TheCutNamesTheFirstLineNotKeptAndNothingPastItIsRead) {
    struct Case {
        const char* name;
        std::string text;
        int cutAtLine;
        Lines refused;
    };
    const Case cases[] = {
        {"a comment and an empty line first",
         "# office\n\n" + addressLines(70'000, 0x0A000000),
         65'539,
         {}},
        {"blank, CR LF and refused lines first",
         "  \r\njunk\r\n\n" + addressLines(65'540, 0x0A000000),
         65'540,
         {{2, "junk"}}},
        {"refused and valid entries past the cut",
         "bad\n" + addressLines(65'536, 0x0A000000) +
             "10.1.0.0\nhost.example\n10.9.0.0/30\n10.9.0.9, bad\n10.8.0.0/30\n10.7.0.0/30\n",
         65'538,
         {{1, "bad"}}},
    };
    for (const auto& c : cases) {
        const auto result = TargetFileParser::parseText(c.text);
        EXPECT_EQ(result.targets.size(), 65'536u) << c.name;
        ASSERT_EQ(result.cutAtLine, c.cutAtLine) << c.name;
        EXPECT_EQ(result.invalidLines, c.refused) << c.name;
        EXPECT_EQ(result.invalidLineCount, static_cast<std::int64_t>(c.refused.size())) << c.name;
        const auto kept = [&](const std::string& address) {
            return std::binary_search(result.targets.begin(), result.targets.end(), address,
                                      [](const std::string& a, const std::string& b) {
                                          return IPv4::uint32(a).value_or(0) <
                                                 IPv4::uint32(b).value_or(0);
                                      });
        };
        EXPECT_FALSE(kept(lineOf(c.text, c.cutAtLine)))
            << c.name << ": the line holds a kept address";
        EXPECT_TRUE(kept(lineOf(c.text, c.cutAtLine - 1)))
            << c.name << ": the line before was kept";
    }
}

TEST(TargetFileParser, AStoppedReadEndsAtOnce) {
    std::stop_source stop;
    stop.request_stop();
    const auto result = TargetFileParser::parseText(singles(1'000, 0x0A000000), stop.get_token());
    EXPECT_TRUE(result.targets.empty());
}

std::string repeated(const std::string& line, int count) {
    std::string text;
    text.reserve((line.size() + 1) * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        text += line;
        text += '\n';
    }
    return text;
}

TEST(TargetFileParser, HostileInputStaysLinearAndBounded) {
    // Every case reads in linear time (bench/model_bench.cpp times them at full size); what a
    // test can see is that refused entries are counted, not stored one record each.
    struct Case {
        const char* name;
        std::string text;
        std::size_t targets;
        int accepted;
        std::int64_t refused;
        int lastListedLine;
    };
    const auto limit = static_cast<int>(TargetFileParser::maxListedInvalidLines);
    const Case cases[] = {
        {"a million junk lines", repeated("x", 1'000'000), 0, 0, 1'000'000, limit},
        {"a one-megabyte line", std::string(1 << 20, '9'), 0, 0, 1, 1},
        {"blocks past any limit", "0.0.0.0/0\n0.0.0.0-255.255.255.255\n", 0, 0, 2, 2},
        // Each repeat is accepted again (its size is checked, not its overlap) but adds nothing.
        {"one block repeated", repeated("10.0.0.0/17", 100'000), 32'766, 100'000, 0, 0},
        {"overlapping shifted ranges",
         repeated("10.0.0.1-10.0.127.254", 1'000) + repeated("10.0.0.0-10.0.127.255", 1'000),
         32'768, 2'000, 0, 0},
    };
    for (const auto& c : cases) {
        const auto result = TargetFileParser::parseText(c.text);
        EXPECT_EQ(result.targets.size(), c.targets) << c.name;
        EXPECT_EQ(result.parsedTokenCount, c.accepted) << c.name;
        EXPECT_EQ(result.invalidLineCount, c.refused) << c.name;
        EXPECT_LE(result.invalidLines.size(), TargetFileParser::maxListedInvalidLines) << c.name;
        if (c.refused > 0) {
            ASSERT_FALSE(result.invalidLines.empty()) << c.name;
            EXPECT_EQ(result.invalidLines.back().lineNumber, c.lastListedLine) << c.name;
        }
    }
}

TEST(TargetFileParser, AdjacentAndOverlappingBlocksCountEachAddressOnce) {
    // 10.0.0.0/30 gives .1-.2; the range and the singles touch and overlap it.
    const auto result = TargetFileParser::parseText(
        "10.0.0.3\n10.0.0.0/30\n10.0.0.2-10.0.0.5\n10.0.0.7,10.0.0.6\n10.0.0.1-10.0.0.7\n");
    EXPECT_EQ(result.targets, (Targets{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5",
                                       "10.0.0.6", "10.0.0.7"}));
    EXPECT_EQ(result.parsedTokenCount, 6);

    // A block's whole size counts, collected or not: at 65,536, seven known addresses are refused.
    const auto full = TargetFileParser::parseText(
        "10.0.0.0-10.0.255.249\n10.0.255.250-10.0.255.255\n10.0.0.0-10.0.0.6\n");
    EXPECT_EQ(full.targets.size(), 65'536u);
    EXPECT_EQ(full.invalidLines, (Lines{{3, "10.0.0.0-10.0.0.6"}}));
}

void expectSameResult(const TargetFileParser::Result& read, const TargetFileParser::Result& whole,
                      const std::string& what) {
    EXPECT_EQ(read.targets, whole.targets) << what;
    EXPECT_EQ(read.invalidLines, whole.invalidLines) << what;
    EXPECT_EQ(read.invalidLineCount, whole.invalidLineCount) << what;
    EXPECT_EQ(read.parsedTokenCount, whole.parsedTokenCount) << what;
    EXPECT_EQ(read.cutAtLine, whole.cutAtLine) << what;
}

// A stream comes in pieces cut anywhere: inside a CR LF, a break of two or three bytes, an
// entry, a comment. Whatever the pieces, the list reads as the whole text does.
TEST(TargetListReader, AnyPiecesReadAsTheWholeText) {
    const std::pair<const char*, std::string> cases[] = {
        {"CR LF, CR and LF", "a\r\n\r\nb\rc\n\rd\r"},
        {"other breaks", "a\xC2\x85"
                         "b\xE2\x80\xA8"
                         "c\xE2\x80\xA9"
                         "d\vf\fg\nh\xE2\x80\xA8"},
        {"comments and commas",
         "# x, 10.0.0.1\n  ,#y, 10.0.0.2 ,, \n\t# z\n10.0.0.0/30\r\n 10.0.0.1-10.0.0.3 ,"},
        {"cut inside a line", "10.200.0.1\n" + singles(65'540, 0x0A000000) + ",bad\n10.200.0.2\n"},
        {"cut at a line", "bad\n" + addressLines(65'537, 0x0A000000) + "10.1.0.0\nhost\n"},
    };
    for (const auto& [name, text] : cases) {
        const auto whole = TargetFileParser::parseText(text);
        for (const std::size_t size : {1, 2, 3, 5, 64 * 1024}) {
            TargetListReader reader;
            for (std::size_t start = 0; start < text.size() && reader.wantsMore(); start += size) {
                reader.feed(std::string_view(text).substr(start, size));
            }
            expectSameResult(reader.finish(), whole,
                             std::string(name) + " in pieces of " + std::to_string(size));
        }
    }
}

class TargetFile : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/quarrymap-targets-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path m_folder;
};

TEST_F(TargetFile, ReadsUtf8AndRefusesEverythingElse) {
    const auto ok = TargetFileParser::parse(write("targets.csv", "\xEF\xBB\xBF"
                                                                 "10.0.0.1\r\n10.0.0.2\r\n"));
    ASSERT_TRUE(ok.hasValue());
    EXPECT_EQ(ok->targets, (Targets{"10.0.0.1", "10.0.0.2"}));
    EXPECT_TRUE(ok->invalidLines.empty());

    const auto latin1 = TargetFileParser::parse(write("latin1.txt", "10.0.0.1 caf\xe9\n"));
    ASSERT_FALSE(latin1.hasValue());
    EXPECT_EQ(latin1.error().kind(), TargetFileParser::ParseError::Kind::unreadable);
    EXPECT_FALSE(TargetFileParser::parse(m_folder).hasValue());
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(TargetFileParser::ParseError::noTargets().description(),
              "Le fichier ne contient aucune adresse IP, CIDR ou plage valide.");
}

TEST_F(TargetFile, ReadsAnyStream) {
    // A pipe, as the shell's <(...) passes it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "10.0.0.1\n", 9), 9);
    ::close(ends[1]);
    const auto piped = TargetFileParser::parse("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    ASSERT_TRUE(piped.hasValue());
    EXPECT_EQ(piped->targets, (Targets{"10.0.0.1"}));

    // A named FIFO: read once its writer has come and gone.
    const auto fifo = m_folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "10.0.0.2\n10.0.0.3\n"; });
    const auto fromFifo = TargetFileParser::parse(fifo);
    writer.join();
    ASSERT_TRUE(fromFifo.hasValue());
    EXPECT_EQ(fromFifo->targets, (Targets{"10.0.0.2", "10.0.0.3"}));

    const auto empty = TargetFileParser::parse("/dev/null");
    ASSERT_TRUE(empty.hasValue());
    EXPECT_TRUE(empty->targets.empty());
}

// A program piped into the reader writes on past the addresses a scan covers: it is read up
// to the cut, not to the size limit. A stream without a cut is still refused past that limit.
TEST_F(TargetFile, AStreamIsReadUpToTheCutOnly) {
    const std::uint64_t endless = TargetFileParser::maxFileBytes + (16u << 20);
    FedPipe addresses(consecutiveAddressLines(endless));
    ASSERT_TRUE(addresses.open());
    const auto cut = TargetFileParser::parse(addresses.path());
    const std::uint64_t written = addresses.closeReadEnd();
    ASSERT_TRUE(cut.hasValue());
    EXPECT_EQ(cut->cutAtLine, 65'537);
    EXPECT_EQ(cut->targets.size(), 65'536u);
    EXPECT_EQ(cut->targets.back(), "10.0.255.255");
    EXPECT_LT(written, 2u << 20) << "the writer was read past the cut";

    const std::string comments(64 * 1024 - 1, '#');
    std::uint64_t given = 0;
    FedPipe noCut([&] {
        given += comments.size() + 1;
        return given <= endless ? comments + "\n" : std::string();
    });
    ASSERT_TRUE(noCut.open());
    const auto refused = TargetFileParser::parse(noCut.path());
    EXPECT_LT(noCut.closeReadEnd(), endless);
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().reason(), TargetFileParser::ParseError::Reason::tooLarge);
}

// A byte that is not text refuses a regular file wherever it stands, past the cut too: the file
// is bounded by its size, so it is checked whole. A stream is read only to the cut, and what it
// holds past there cannot refuse the list.
TEST_F(TargetFile, AFileIsCheckedWholeAStreamOnlyToTheCut) {
    using Reason = TargetFileParser::ParseError::Reason;
    const std::string addresses = addressLines(65'537, 0x0A000000);
    // Well past the read that holds the cut, and split between two reads.
    const std::string farPastTheCut = addressLines(20'000, 0x0B000000);
    const std::string beforeTheCut = addressLines(100, 0x0B000000) + "caf\xE9\n" + addresses;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case notText[] = {
        {"before the cut", beforeTheCut},
        {"past the cut", addresses + farPastTheCut + "caf\xE9\n"},
        {"a character cut short at the end", addresses + farPastTheCut + "caf\xC3"},
    };
    for (const auto& [name, text] : notText) {
        const auto fromFile = TargetFileParser::parse(write("list.txt", text));
        ASSERT_FALSE(fromFile.hasValue()) << name;
        EXPECT_EQ(fromFile.error().reason(), Reason::notUtf8) << name;

        bool given = false;
        FedPipe pipe([&] { return std::exchange(given, true) ? std::string() : text; });
        ASSERT_TRUE(pipe.open());
        const auto fromStream = TargetFileParser::parse(pipe.path());
        pipe.closeReadEnd();
        if (text == beforeTheCut) {
            ASSERT_FALSE(fromStream.hasValue()) << name;
            EXPECT_EQ(fromStream.error().reason(), Reason::notUtf8) << name;
        } else {
            ASSERT_TRUE(fromStream.hasValue()) << name;
            EXPECT_EQ(fromStream->cutAtLine, 65'537) << name;
        }
    }
}

// A read may end inside a character, or inside the byte-order mark: the text is the same.
TEST_F(TargetFile, ACharacterSplitBetweenReadsReadsWhole) {
    using Pieces = std::vector<std::string>;
    const auto readInPieces = [](Pieces pieces) {
        std::size_t next = 0;
        FedPipe pipe([&] { return next < pieces.size() ? pieces[next++] : std::string(); },
                     /*oneReadEach=*/true);
        auto result = TargetFileParser::parse(pipe.path());
        pipe.closeReadEnd();
        return result;
    };
    const auto read = readInPieces({"\xEF", "\xBB",
                                    "\xBF"
                                    "10.0.0.1\r",
                                    "\n# caf\xC3", "\xA9\r", "\nbad\xE2\x80",
                                    "\xA8"
                                    "10.0.0.2"});
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(read->targets, (Targets{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(read->invalidLines, (Lines{{3, "bad"}}));

    for (const Pieces& notUtf8 :
         {Pieces{"10.0.0.1\n\xC3", "("}, Pieces{"10.0.0.1\n\xC3"}, Pieces{"\xEF\xBB"}}) {
        const auto refused = readInPieces(notUtf8);
        ASSERT_FALSE(refused.hasValue());
        EXPECT_EQ(refused.error().reason(), TargetFileParser::ParseError::Reason::notUtf8);
    }
}

// What the process has read so far, in bytes, whatever the file.
std::int64_t bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// A file that cannot be read says why, in the user's words, never in the system's.
TEST_F(TargetFile, AnUnreadableFileSaysWhyInEachLanguage) {
    using Reason = TargetFileParser::ParseError::Reason;
    const auto socketPath = m_folder / "targets.sock";
    BoundSocket socket(socketPath);
    ASSERT_TRUE(socket.bound());
    const auto file = write("list.txt", "10.0.0.1\n");
    std::filesystem::resize_file(write("big.txt", ""), TargetFileParser::maxFileBytes + 1);
    // Sparse: 200 MB that cost no disk, and that no reader should go through.
    std::filesystem::resize_file(write("huge.txt", ""), 200'000'000);
    struct Case {
        std::string path;
        Reason reason;
        std::string english;
        std::string french;
    };
    const std::string folder = m_folder.string();
    const std::string folderName = m_folder.filename().string();
    const Case cases[] = {
        {socketPath.string(), Reason::socket,
         "Could not read targets.sock: it is a socket, not a file.",
         "Impossible de lire targets.sock : c'est un socket, pas un fichier."},
        {write("latin1.txt", "10.0.0.1\n\xE9t\xE9\n"), Reason::notUtf8,
         "Could not read latin1.txt: it is not UTF-8 text.",
         "Impossible de lire latin1.txt : ce n'est pas du texte UTF-8."},
        {folder + "/missing.txt", Reason::other,
         "Could not read missing.txt: no such file or directory.",
         "Impossible de lire missing.txt : fichier ou dossier introuvable."},
        {folder, Reason::isFolder, "Could not read " + folderName + ": it is a folder, not a file.",
         "Impossible de lire " + folderName + " : c'est un dossier, pas un fichier."},
        {folder + "/", Reason::isFolder,
         "Could not read " + folder + "/: it is a folder, not a file.",
         "Impossible de lire " + folder + "/ : c'est un dossier, pas un fichier."},
        {file.string() + "/", Reason::trailingSlash,
         "Could not read " + file.string() + "/: a file name does not end with \"/\".",
         "Impossible de lire " + file.string() +
             "/ : un nom de fichier ne finit pas par «\u00a0/\u00a0»."},
        {folder + "/big.txt", Reason::tooLarge,
         "Could not read big.txt: the file is larger than 64\u00A0MiB.",
         "Impossible de lire big.txt : le fichier dépasse 64\u00A0Mio."},
        {folder + "/huge.txt", Reason::tooLarge,
         "Could not read huge.txt: the file is larger than 64\u00A0MiB.",
         "Impossible de lire huge.txt : le fichier dépasse 64\u00A0Mio."},
    };
    for (const auto& c : cases) {
        const auto before = bytesReadByThisProcess();
        const auto result = TargetFileParser::parse(c.path);
        const auto read = bytesReadByThisProcess() - before;
        ASSERT_FALSE(result.hasValue()) << c.path;
        EXPECT_EQ(result.error().reason(), c.reason) << c.path;
        if (c.reason == Reason::tooLarge) {
            EXPECT_LT(read, 1 << 20) << c.path << ": refused by its size, before reading";
        }
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard guard(language);
            EXPECT_EQ(result.error().description(),
                      language == AppLanguage::en ? c.english : c.french);
        }
    }
}

} // namespace
} // namespace quarry
