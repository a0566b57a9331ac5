#include "app/model/run/imported_targets.h"

#include "support/bound_socket.h"
#include "support/language_guard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quarry;
namespace fs = std::filesystem;
using Kind = TargetFileParser::ParseError::Kind;
using Reason = TargetFileParser::ParseError::Reason;
using namespace std::chrono_literals;

class ImportedTargetsFiles : public testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& bytes) const {
        const auto file = fs::path(m_dir.path().toStdString()) / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    QTemporaryDir m_dir;
};

TEST_F(ImportedTargetsFiles, ReadsARealFileWithByteOrderMarkCommentsAndRanges) {
    const auto file = write("targets.csv", "\xEF\xBB\xBF"
                                           "10.0.0.9\r\n"
                                           "# the lab\r\n"
                                           "10.0.0.0/30, 10.0.0.20-10.0.0.21\r\n"
                                           "not-an-address\r\n"
                                           "10.0.0.2\n");
    const auto imported = ImportedTargets::load(file);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->url, file);
    // A block gives its host addresses, without network and broadcast.
    EXPECT_EQ(imported->targets, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.9",
                                                           "10.0.0.20", "10.0.0.21"}));
    EXPECT_EQ(imported->invalidLineCount, 1);
}

TEST_F(ImportedTargetsFiles, CountsEveryRefusedEntryBeyondTheListedOnes) {
    std::string text = "10.0.0.1\n";
    for (int i = 0; i < 150; ++i) {
        text += "junk" + std::to_string(i) + "\n";
    }
    const auto imported = ImportedTargets::load(write("junk.txt", text));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->invalidLineCount, 150);
}

// The window keeps the first addresses of a long list and reads no further: what it reports
// skipped is what came before the cut.
TEST_F(ImportedTargetsFiles, ALongListIsReadUpToTheCut) {
    std::string text = "junk\n10.1.0.0-10.1.255.255\n10.2.0.1\n";
    for (int i = 0; i < 10; ++i) {
        text += "more junk\n";
    }
    const auto imported = ImportedTargets::load(write("long.txt", text));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->targets.size(), 65'536u);
    EXPECT_EQ(imported->cutAtLine, 3);
    EXPECT_EQ(imported->invalidLineCount, 1);
}

// The window's own words for each file it cannot import, never the system's.
TEST_F(ImportedTargetsFiles, AnUnreadableListSaysWhyInEachLanguage) {
    const fs::path folder = m_dir.path().toStdString();
    BoundSocket socket(folder / "targets.sock");
    ASSERT_TRUE(socket.bound());
    ASSERT_EQ(::mkfifo((folder / "targets.fifo").c_str(), 0600), 0);
    // Sparse: refused by its size, not after reading 64 MiB of it.
    fs::resize_file(write("huge.txt", ""), 200'000'000);
    struct Case {
        fs::path file;
        Reason reason;
        std::string english;
        std::string french;
    };
    const Case cases[] = {
        {folder / "targets.sock", Reason::socket,
         "Could not read targets.sock: it is a socket, not a file.",
         "Impossible de lire targets.sock : c'est un socket, pas un fichier."},
        {folder / "targets.fifo", Reason::notRegularFile,
         "Could not read targets.fifo: it is not a regular file (a pipe or a device cannot be "
         "imported).",
         "Impossible de lire targets.fifo : ce n'est pas un fichier ordinaire (un tube ou un "
         "périphérique ne s'importe pas)."},
        {write("latin1.txt", "10.0.0.1 # caf\xe9\n"), Reason::notUtf8,
         "Could not read latin1.txt: it is not UTF-8 text.",
         "Impossible de lire latin1.txt : ce n'est pas du texte UTF-8."},
        {folder / "huge.txt", Reason::tooLarge,
         "Could not read huge.txt: the file is larger than 64\u00A0MiB.",
         "Impossible de lire huge.txt : le fichier dépasse 64\u00A0Mio."},
    };
    for (const auto& c : cases) {
        const auto imported = ImportedTargets::load(c.file);
        ASSERT_FALSE(imported) << c.file;
        EXPECT_EQ(imported.error().reason(), c.reason) << c.file;
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard guard(language);
            EXPECT_EQ(imported.error().description(),
                      language == AppLanguage::en ? c.english : c.french);
        }
    }
}

TEST_F(ImportedTargetsFiles, FilesWithoutAddressesOrNotTextAreRefused) {
    struct Case {
        const char* name;
        fs::path file;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {"empty", write("empty.txt", ""), Kind::noTargets},
        {"comments and junk", write("junk.txt", "# nothing\nhello\n300.1.1.1\n"), Kind::noTargets},
        {"Latin-1 bytes", write("latin1.txt", "10.0.0.1 # caf\xe9\n"), Kind::unreadable},
        {"missing", fs::path(m_dir.path().toStdString()) / "absent.txt", Kind::unreadable},
        {"a folder", fs::path(m_dir.path().toStdString()), Kind::unreadable},
    };
    for (const auto& c : cases) {
        const auto imported = ImportedTargets::load(c.file);
        ASSERT_FALSE(imported) << c.name;
        EXPECT_EQ(imported.error().kind(), c.kind) << c.name;
        EXPECT_FALSE(imported.error().description().empty()) << c.name;
    }
}

// The window reads on its own thread: a FIFO without a writer would hold it for good, and a
// device could hold it or never end.
TEST_F(ImportedTargetsFiles, APipeOrADeviceIsRefusedAtOnce) {
    LanguageGuard english{AppLanguage::en};
    const auto fifo = fs::path(m_dir.path().toStdString()) / "targets.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto load = std::async(std::launch::async, [&] { return ImportedTargets::load(fifo); });
    if (load.wait_for(5s) != std::future_status::ready) {
        // Let the reader go, so that a failure is reported instead of a hung run.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ::close(writer);
        FAIL() << "the import waited for a writer of the FIFO";
    }
    const auto fromFifo = load.get();
    ASSERT_FALSE(fromFifo);
    EXPECT_EQ(fromFifo.error().reason(), Reason::notRegularFile);
    EXPECT_EQ(fromFifo.error().description(),
              "Could not read targets.fifo: it is not a regular file (a pipe or a device cannot be "
              "imported).");

    const auto fromDevice = ImportedTargets::load("/dev/null");
    ASSERT_FALSE(fromDevice);
    EXPECT_EQ(fromDevice.error().reason(), Reason::notRegularFile);

    // A link to a file is the file.
    const auto link = fs::path(m_dir.path().toStdString()) / "link.txt";
    fs::create_symlink(write("real.txt", "10.0.0.7\n"), link);
    const auto fromLink = ImportedTargets::load(link);
    ASSERT_TRUE(fromLink);
    EXPECT_EQ(fromLink->targets, std::vector<std::string>{"10.0.0.7"});
}

} // namespace
