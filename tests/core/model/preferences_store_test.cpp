#include "core/model/preferences_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <grp.h>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/model/json_preferences_store.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/persisted_store.h"
#include "core/model/preferences_notice.h"
#include "support/bound_socket.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(PreferencesStore, WrongTypesReadAsAbsent) {
    MemoryPreferencesStore store(nlohmann::json::parse(R"({
        "text": "fr", "flag": true, "count": 3, "ratio": 0.5, "list": ["a", "b"],
        "mixedList": ["a", 1], "map": {"k": "v"}, "mixedMap": {"k": "v", "n": 2},
        "data": {"base64": "aGk="}, "badData": {"base64": "**"}
    })"));
    EXPECT_EQ(store.string("text"), "fr");
    EXPECT_EQ(store.string("flag"), std::nullopt);
    EXPECT_EQ(store.boolean("flag"), true);
    EXPECT_EQ(store.boolean("count"), std::nullopt);
    EXPECT_EQ(store.integer("count"), 3);
    EXPECT_EQ(store.integer("ratio"), std::nullopt);
    EXPECT_EQ(store.number("count"), 3.0);
    EXPECT_EQ(store.number("text"), std::nullopt);
    EXPECT_EQ(store.stringList("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(store.stringList("mixedList"), std::nullopt);
    EXPECT_EQ(store.stringMap("map"), (PreferencesStore::StringMap{{"k", "v"}}));
    EXPECT_EQ(store.stringMap("mixedMap"), std::nullopt);
    EXPECT_EQ(store.data("data"), (PreferencesStore::Data{'h', 'i'}));
    EXPECT_EQ(store.data("badData"), std::nullopt);
    EXPECT_EQ(store.data("text"), std::nullopt);
    EXPECT_EQ(store.string("missing"), std::nullopt);
}

TEST(PreferencesStore, BooleanReadingTakesWhatEveryBooleanKeyMayHold) {
    const std::vector<std::pair<nlohmann::json, bool>> cases = {
        {true, true},   {false, false},   {"true", true},
        {"YES", true},  {" yes\n", true}, {"1", true},
        {"True", true}, {1, true},        {-2, true},
        {0.5, true},    {0, false},       {0.0, false},
        {"no", false},  {"0", false},     {"", false},
        {"2", false},   {nullptr, false}, {nlohmann::json::array({true}), false},
    };
    for (const auto& [stored, expected] : cases) {
        MemoryPreferencesStore store(nlohmann::json{{"flag", stored}});
        EXPECT_EQ(store.booleanReading("flag"), expected) << stored.dump();
    }
    EXPECT_EQ(MemoryPreferencesStore().booleanReading("flag"), std::nullopt);
}

TEST(PreferencesStore, DataRoundTripsEveryByte) {
    MemoryPreferencesStore store;
    for (std::size_t size = 0; size < 5; ++size) {
        PreferencesStore::Data bytes;
        for (std::size_t i = 0; i < size; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(0xFF - i * 37));
        }
        store.setData("d", bytes);
        EXPECT_EQ(store.data("d"), bytes) << size;
    }
}

class JsonPreferences : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/quarrymap-prefs-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_folder = folder;
        m_file = m_folder / "quarrymap" / "preferences.json";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

TEST_F(JsonPreferences, WritesAtomicallyAndSeesOtherWriters) {
    JsonPreferencesStore first(m_file);
    first.setString("net.tallowfen.quarrymap.language", "en");
    ASSERT_TRUE(first.lastWriteSucceeded());

    // A second process writes another key; the first one's next write keeps it.
    JsonPreferencesStore second(m_file);
    EXPECT_EQ(second.string("net.tallowfen.quarrymap.language"), "en");
    second.setBoolean("other", true);
    first.setStringList("AppleLanguages", {"en", "fr"});

    JsonPreferencesStore reader(m_file);
    EXPECT_EQ(reader.boolean("other"), true);
    EXPECT_EQ(reader.stringList("AppleLanguages"), (std::vector<std::string>{"en", "fr"}));
    first.remove("other");
    EXPECT_EQ(JsonPreferencesStore(m_file).boolean("other"), std::nullopt);

    // No temporary file is left behind (the lock file stays), and the file is the user's alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_file.parent_path()),
                            std::filesystem::directory_iterator()),
              2);
    struct stat info {};
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(JsonPreferences, EachDamagedFileIsKeptAsideUnderItsOwnName) {
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << "{ not json";
    JsonPreferencesStore store(m_file);
    std::vector<PreferencesNotice> notices;
    store.setNoticeHandler([&](const PreferencesNotice& notice) { notices.push_back(notice); });
    EXPECT_EQ(store.string("anything"), std::nullopt);
    store.setString("key", "caf\xe9"); // not UTF-8: replaced, never a failed write
    EXPECT_TRUE(store.lastWriteSucceeded());
    EXPECT_EQ(JsonPreferencesStore(m_file).string("key"), "caf\xEF\xBF\xBD");

    // Damaged again (a truncated write, bytes that are not UTF-8): a second copy, the first kept.
    std::ofstream(m_file, std::ios::trunc) << "{\"key\": \"caf\xe9\"}";
    store.setString("key", "other");
    std::ofstream(m_file, std::ios::trunc) << "{\"key\": \"tru";
    store.setString("key", "third");
    const std::string first = m_file.string() + ".unreadable";
    const std::string second = first + "-2";
    const std::string third = first + "-3";
    EXPECT_EQ(readAll(first), "{ not json");
    EXPECT_EQ(readAll(second), "{\"key\": \"caf\xe9\"}");
    EXPECT_EQ(readAll(third), "{\"key\": \"tru");
    EXPECT_EQ(JsonPreferencesStore(m_file).string("key"), "third");

    // Told of the damage met at creation, then of every copy and where it is.
    using Kind = PreferencesNotice::Kind;
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0].kind, Kind::notAnObject);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(notices[i].kind, Kind::setAside);
        EXPECT_EQ(notices[i].file, m_file);
    }
    EXPECT_EQ(notices[1].copy, first);
    EXPECT_EQ(notices[3].copy, third);
    EXPECT_NE(notices[3].message().find(third), std::string::npos);
}

TEST_F(JsonPreferences, AChangeTooLargeToReadBackIsRefusedAndTheFileKept) {
    JsonPreferencesStore store(m_file);
    std::vector<PreferencesNotice> notices;
    store.setNoticeHandler([&](const PreferencesNotice& notice) { notices.push_back(notice); });
    store.setBoolean("quarrymap.sidebar", false);
    store.setString("net.tallowfen.quarrymap.language", "fr");
    const std::string before = readAll(m_file);

    const std::string huge(JsonPreferencesStore::maxFileSize, 'x');
    store.setString("quarrymap.labels", huge);
    EXPECT_FALSE(store.lastWriteSucceeded());
    store.setString("quarrymap.other", huge);
    EXPECT_TRUE(readAll(m_file) == before);
    EXPECT_TRUE(store.string("quarrymap.labels") == huge) << "this process keeps its changes";
    EXPECT_TRUE(store.string("quarrymap.other") == huge);

    // The next start reads every setting.
    JsonPreferencesStore next(m_file);
    EXPECT_EQ(next.boolean("quarrymap.sidebar"), false);
    EXPECT_EQ(next.string("net.tallowfen.quarrymap.language"), "fr");
    ASSERT_EQ(notices.size(), 1u) << "told once";
    EXPECT_EQ(notices[0].kind, PreferencesNotice::Kind::tooLargeToSave);
}

TEST_F(JsonPreferences, OnlyAChangeRewritesTheFileAndOnlyItsOwnLines) {
    JsonPreferencesStore store(m_file);
    store.remove("absent");
    EXPECT_FALSE(std::filesystem::exists(m_file)) << "nothing to write";
    store.setBoolean("quarrymap.sidebar", true);
    store.setNumber("net.tallowfen.quarrymap.lastUpdateCheckTimestamp", 1765760000.25);
    store.setStringMap("quarrymap.labels", {{"aa:bb:cc:dd:ee:ff", "Printer"}, {"10.0.0.9", "NAS"}});
    store.setInteger("count", 1);
    const auto inode = [this] {
        struct stat info {};
        ::stat(m_file.c_str(), &info);
        return info.st_ino;
    };
    const auto written = inode();
    const std::string before = readAll(m_file);

    // The same values again, or a number equal as JSON: the file is not touched.
    store.setBoolean("quarrymap.sidebar", true);
    store.setStringMap("quarrymap.labels", {{"10.0.0.9", "NAS"}, {"aa:bb:cc:dd:ee:ff", "Printer"}});
    store.remove("absent");
    EXPECT_EQ(inode(), written);
    store.setNumber("count", 1.0);
    EXPECT_NE(inode(), written) << "1.0 is not the integer 1";
    EXPECT_EQ(store.integer("count"), std::nullopt);
    store.setInteger("count", 1);

    // A change: the other keys keep their bytes, line for line.
    store.setBoolean("quarrymap.sidebar", false);
    std::string after = readAll(m_file);
    const auto at = before.find("\"quarrymap.sidebar\": true");
    ASSERT_NE(at, std::string::npos);
    std::string expected = before;
    expected.replace(at, std::string("\"quarrymap.sidebar\": true").size(),
                     "\"quarrymap.sidebar\": false");
    EXPECT_EQ(after, expected);
}

TEST_F(JsonPreferences, DeepNestingUnderAnUnusedKeyIsSetAsideNotWritten) {
    // Parsed without trouble, but dumping it again would recurse a million times.
    const std::string junk = R"({"junk":)" + std::string(1'000'000, '[') +
                             std::string(1'000'000, ']') + R"(,"quarrymap.sidebar":false})";
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << junk;
    JsonPreferencesStore store(m_file);
    EXPECT_EQ(store.boolean("quarrymap.sidebar"), std::nullopt);
    store.setBoolean("quarrymap.inspector", false);
    EXPECT_TRUE(store.lastWriteSucceeded());
    EXPECT_EQ(JsonPreferencesStore(m_file).boolean("quarrymap.inspector"), false);
    for (const auto& entry : std::filesystem::directory_iterator(m_file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name == "preferences.json" || name == "preferences.json.lock") {
            continue;
        }
        // What is left is the set-aside copy of the user's file, never a temporary file.
        EXPECT_NE(name.find("unreadable"), std::string::npos) << name;
        EXPECT_EQ(readAll(entry.path()), junk) << name;
    }
}

// Runs `body` in a child process after `setUp`; returns the child's exit code.
template <typename SetUp, typename Body> int inChild(SetUp setUp, Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        setUp();
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Runs `body` in a child process that cannot read root's or its own mode-0 files (as root,
// it becomes nobody); returns the child's exit code.
template <typename Body> int inChildWithoutReadAccess(Body body) {
    return inChild(
        [] {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                 ::setresuid(65534, 65534, 65534) != 0)) {
                ::_exit(90);
            }
        },
        body);
}

// Runs `body` in a child process that may write files of 4 KiB at most; returns the child's
// exit code.
template <typename Body> int inChildWithSmallFiles(Body body) {
    return inChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        body);
}

TEST_F(JsonPreferences, AFileThatCannotBeReadIsNeverReplaced) {
    const std::string saved = R"({"labels":{"aa:bb:cc:dd:ee:ff":"Printer"},"favorites":["x"]})";
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << saved;
    // Anyone may write in the folder (so a faulty store could replace the file), no one
    // but root may read the file.
    ::chmod(m_folder.c_str(), 0755);
    ::chmod(m_file.parent_path().c_str(), 0777);
    ::chmod(m_file.c_str(), 0);

    const int code = inChildWithoutReadAccess([&] {
        JsonPreferencesStore store(m_file);
        std::vector<std::string> notices;
        store.setNoticeHandler(
            [&](const PreferencesNotice& notice) { notices.push_back(notice.message()); });
        store.setString("language", "en");
        store.setBoolean("other", true);
        store.remove("other");
        const bool inMemory = store.string("language") == "en" && !store.boolean("other");
        const bool toldOnce =
            notices.size() == 1 && notices[0].find(m_file.string()) != std::string::npos;
        return inMemory ? (toldOnce ? 0 : 2) : 1;
    });
    EXPECT_EQ(code, 0) << "1: changes lost in memory, 2: not told exactly once";
    ::chmod(m_file.c_str(), 0600);
    EXPECT_EQ(readAll(m_file), saved);
    EXPECT_FALSE(std::filesystem::exists(m_file.string() + ".unreadable"));
}

TEST_F(JsonPreferences, AFileThatCannotBeReadIsToldOnceAndLeftAlone) {
    using Kind = PreferencesNotice::Kind;
    using Occupant = PreferencesNotice::Occupant;
    std::optional<BoundSocket> socket;
    const std::vector<std::tuple<std::string, std::function<void()>, Kind, Occupant>> cases = {
        {"too large",
         [this] {
             std::ofstream(m_file) << "{}" << std::string(JsonPreferencesStore::maxFileSize, ' ');
         },
         Kind::tooLarge, Occupant::folder},
        {"a folder in its place", [this] { std::filesystem::create_directory(m_file); },
         Kind::notAFile, Occupant::folder},
        {"a FIFO in its place", [this] { ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0); },
         Kind::notAFile, Occupant::fifo},
        // Which open() refuses with ENXIO, whose system text is English whatever the language.
        {"a socket in its place",
         [&] {
             socket.emplace(m_file);
             ASSERT_TRUE(socket->bound());
         },
         Kind::notAFile, Occupant::socket},
        {"a device in its place", [this] { std::filesystem::create_symlink("/dev/null", m_file); },
         Kind::notAFile, Occupant::device},
    };
    // A store that waits for a FIFO's writer would hang: the alarm ends the test instead.
    ::alarm(20);
    for (const auto& [name, make, kind, occupant] : cases) {
        std::filesystem::remove_all(m_file.parent_path());
        std::filesystem::create_directories(m_file.parent_path());
        make();
        const auto size = std::filesystem::is_regular_file(m_file)
                              ? std::filesystem::file_size(m_file)
                              : std::uintmax_t{0};
        JsonPreferencesStore store(m_file);
        std::vector<PreferencesNotice> notices;
        store.setNoticeHandler([&](const PreferencesNotice& notice) { notices.push_back(notice); });
        ASSERT_EQ(notices.size(), 1u) << name << ": told before any change";
        EXPECT_EQ(notices[0].kind, kind) << name;
        EXPECT_EQ(notices[0].occupant, occupant) << name;
        store.setBoolean("quarrymap.sidebar", false);
        store.setString("quarrymap.profile", "deep");
        EXPECT_EQ(store.boolean("quarrymap.sidebar"), false) << name;
        EXPECT_FALSE(store.lastWriteSucceeded()) << name;
        EXPECT_EQ(notices.size(), 1u) << name << ": told once";
        if (size != 0) {
            EXPECT_EQ(std::filesystem::file_size(m_file), size) << name;
        } else {
            EXPECT_FALSE(std::filesystem::is_regular_file(m_file)) << name;
        }
    }
    ::alarm(0);
}

// Each thing that can stand in the file's place has its own sentence.
TEST(PreferencesNoticeText, NamesWhatStandsInTheFilesPlace) {
    using Occupant = PreferencesNotice::Occupant;
    const struct {
        Occupant occupant;
        std::string english;
        std::string french;
    } cases[] = {
        {Occupant::folder, "there is a folder.", "se trouve un dossier."},
        {Occupant::socket, "there is a socket, which cannot be read as a file.",
         "se trouve un socket, qui ne se lit pas comme un fichier."},
        {Occupant::fifo, "there is a named pipe (FIFO), which is not read as a file.",
         "se trouve un tube nommé (FIFO), qui n'est pas lu comme un fichier."},
        {Occupant::device, "there is a device, which is not read as a file.",
         "se trouve un périphérique, qui n'est pas lu comme un fichier."},
    };
    for (const auto& c : cases) {
        PreferencesNotice notice;
        notice.kind = PreferencesNotice::Kind::notAFile;
        notice.file = "/home/a/prefs.json";
        notice.occupant = c.occupant;
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard guard(language);
            const std::string expected =
                language == AppLanguage::en
                    ? "In place of the file /home/a/prefs.json " + c.english +
                          " Settings are back to their defaults."
                    : "À la place du fichier /home/a/prefs.json " + c.french +
                          " Les réglages sont revenus à leurs valeurs par défaut.";
            EXPECT_EQ(notice.message().substr(0, expected.size()), expected);
        }
    }
}

// A notice names the failure in the user's language, never with the C library's English text:
// an error outside every family is said to be unexpected, with its code.
TEST(PreferencesNoticeText, NamesTheErrorInTheUsersLanguage) {
    struct Case {
        int error;
        std::string english;
        std::string french;
    };
    const Case cases[] = {
        {EACCES, "permission denied", "permission refusée"},
        {ENXIO, "no such device or address", "périphérique ou adresse introuvable"},
        {4000, "unexpected system error (code 4000)", "erreur système inattendue (code 4000)"},
    };
    for (const auto& c : cases) {
        const PreferencesNotice notice{
            PreferencesNotice::Kind::unreadable, "/home/a/prefs.json", {}, c.error};
        for (const auto language : {AppLanguage::en, AppLanguage::fr}) {
            LanguageGuard guard(language);
            const std::string expected =
                language == AppLanguage::en
                    ? "The file /home/a/prefs.json could not be read: " + c.english + "."
                    : "Le fichier /home/a/prefs.json n'a pas pu être lu : " + c.french + ".";
            EXPECT_EQ(notice.message().substr(0, expected.size()), expected);
        }
    }
}

TEST_F(JsonPreferences, AReadOnlyFolderIsToldOnce) {
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << R"({"quarrymap.sidebar": true})";
    ::chmod(m_folder.c_str(), 0755);
    ::chmod(m_file.parent_path().c_str(), 0555);
    ::chmod(m_file.c_str(), 0644);
    const int code = inChildWithoutReadAccess([&] {
        JsonPreferencesStore store(m_file);
        std::vector<PreferencesNotice> notices;
        store.setNoticeHandler([&](const PreferencesNotice& notice) { notices.push_back(notice); });
        store.setBoolean("quarrymap.sidebar", false);
        store.setBoolean("quarrymap.inspector", false);
        const bool inMemory = store.boolean("quarrymap.sidebar") == false;
        const bool toldOnce = notices.size() == 1 &&
                              notices[0].kind == PreferencesNotice::Kind::notSaved &&
                              notices[0].error == EACCES;
        return inMemory ? (toldOnce ? 0 : 2) : 1;
    });
    ::chmod(m_file.parent_path().c_str(), 0755);
    EXPECT_EQ(code, 0) << "1: change lost in memory, 2: not told exactly once";
    EXPECT_EQ(readAll(m_file), R"({"quarrymap.sidebar": true})");
}

// A damaged file is copied aside only for a write that then replaces it: while writes fail, the
// changes do not pile up copies of the same file.
TEST_F(JsonPreferences, ADamagedFileIsNotCopiedForAWriteThatFails) {
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << "{ not json";
    const std::string copy = m_file.string() + ".unreadable";
    // Room for the copy, not for the new file.
    const int code = inChildWithSmallFiles([&] {
        JsonPreferencesStore store(m_file);
        store.setString("a", std::string(8000, 'a'));
        store.setString("b", std::string(8000, 'b'));
        return store.lastWriteSucceeded() ? 1 : 0;
    });
    ASSERT_EQ(code, 0) << "the writes did not fail";
    EXPECT_EQ(readAll(m_file), "{ not json");
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(copy + "-2"));

    // The first write that succeeds keeps the one copy.
    JsonPreferencesStore store(m_file);
    store.setString("a", "x");
    EXPECT_EQ(readAll(copy), "{ not json");
    EXPECT_FALSE(std::filesystem::exists(copy + "-2"));
}

// A change that could not be written lasts until the process ends, as its notice says: a later
// change that is written does not make it read back as the file has it.
TEST_F(JsonPreferences, AChangeNotWrittenOutlivesALaterWrite) {
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << R"({"kept": "old"})";
    const int code = inChildWithSmallFiles([&] {
        JsonPreferencesStore store(m_file);
        const std::string large(8000, 'a');
        store.setString("kept", large);
        if (store.lastWriteSucceeded()) {
            return 1;
        }
        store.setString("small", "b");
        if (!store.lastWriteSucceeded()) {
            return 2;
        }
        return store.string("kept") == large && store.string("small") == "b" ? 0 : 3;
    });
    EXPECT_EQ(code, 0)
        << "1: the large write did not fail, 2: the small one did, 3: the change was lost";
    // The file has what could be written, and only that.
    JsonPreferencesStore reread(m_file);
    EXPECT_EQ(reread.string("kept"), "old");
    EXPECT_EQ(reread.string("small"), "b");
}

// Runs `changes(process)` in two processes at once, each with its own store on `file`, and
// waits for both to end well.
template <typename Changes>
void inTwoProcesses(const std::filesystem::path& file, Changes changes) {
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t child = ::fork();
        if (child == 0) {
            JsonPreferencesStore store(file);
            changes(store, process);
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(JsonPreferences, TwoProcessesChangingDifferentKeysKeepBoth) {
    constexpr int kChanges = 40;
    inTwoProcesses(m_file, [](JsonPreferencesStore& store, int process) {
        for (int i = 0; i < kChanges; ++i) {
            store.setInteger("p" + std::to_string(process) + "." + std::to_string(i), i);
        }
    });
    JsonPreferencesStore reader(m_file);
    int present = 0;
    for (int process = 0; process < 2; ++process) {
        for (int i = 0; i < kChanges; ++i) {
            present +=
                reader.integer("p" + std::to_string(process) + "." + std::to_string(i)).has_value();
        }
    }
    EXPECT_EQ(present, 2 * kChanges);
}

TEST_F(JsonPreferences, TwoProcessesModifyingOneKeyKeepEveryEntry) {
    constexpr int kChanges = 40;
    inTwoProcesses(m_file, [](JsonPreferencesStore& store, int process) {
        for (int i = 0; i < kChanges; ++i) {
            const std::string entry = "p" + std::to_string(process) + "." + std::to_string(i);
            store.modify("table", [&entry](std::optional<nlohmann::json> stored) {
                auto table = stored.value_or(nlohmann::json::object());
                table[entry] = "x";
                return std::optional(table);
            });
        }
    });
    const auto table = JsonPreferencesStore(m_file).stringMap("table");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->size(), 2u * kChanges);
}

// An editor that saves in place empties the file, then writes it again. A change made in
// between takes the file only once the editor is done: neither as empty nor as damaged.
TEST_F(JsonPreferences, AFileCaughtBeingWrittenInPlaceIsReadAgain) {
    nlohmann::json handWritten = {{"quarrymap.sidebar", false}};
    for (int i = 0; i < 200; ++i) {
        handWritten["quarrymap.labels"]["10.0." + std::to_string(i / 250) + "." +
                                        std::to_string(i % 250)] = "Hand " + std::to_string(i);
    }
    const std::string whole = handWritten.dump(2) + "\n";
    nlohmann::json expected = handWritten;
    expected["quarrymap.inspector"] = true;

    for (const std::size_t caughtAt : {std::size_t{0}, whole.size() / 2}) {
        SCOPED_TRACE(caughtAt);
        std::filesystem::remove_all(m_file.parent_path());
        std::filesystem::create_directories(m_file.parent_path());
        std::ofstream(m_file) << whole;
        JsonPreferencesStore window(m_file);

        // The editor truncates and writes what it has time for; the rest comes once the store
        // has read the file.
        const int editor = ::open(m_file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(editor, 0);
        ASSERT_EQ(::write(editor, whole.data(), caughtAt), static_cast<ssize_t>(caughtAt));
        const int reads = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(reads, 0);
        ASSERT_GE(::inotify_add_watch(reads, m_file.c_str(), IN_CLOSE_NOWRITE), 0);
        std::thread rest([&] {
            alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
            (void)!::read(reads, event, sizeof event);
            const std::string_view remaining = std::string_view(whole).substr(caughtAt);
            (void)!::write(editor, remaining.data(), remaining.size());
            ::close(editor);
        });
        window.setBoolean("quarrymap.inspector", true);
        rest.join();
        ::close(reads);

        EXPECT_TRUE(window.lastWriteSucceeded());
        const auto written = nlohmann::json::parse(readAll(m_file), nullptr, false);
        EXPECT_EQ(written.value("quarrymap.labels", nlohmann::json::object()).size(), 200u);
        EXPECT_EQ(written.value("quarrymap.sidebar", true), false);
        // Byte for byte what writing the whole content gives; nothing was set aside.
        EXPECT_TRUE(readAll(m_file) == expected.dump(2) + "\n");
        EXPECT_FALSE(std::filesystem::exists(m_file.string() + ".unreadable"));
    }
}

// A writer killed between making its temporary copy and renaming it leaves the copy, which
// holds what the file holds (labels included). The next start removes those, and only those:
// the user's own copies stay.
TEST_F(JsonPreferences, CopiesLeftByAKilledWriterGoAtTheNextStart) {
    JsonPreferencesStore(m_file).setString("quarrymap.labels", "kept");
    const auto folder = m_file.parent_path();
    const auto place = [&folder](const std::string& name) {
        std::ofstream(folder / name) << R"({"quarrymap.labels": {"10.0.0.1": "Router"}})";
    };
    const std::vector<std::string> leftovers = {".preferences.json.quarrymap-tmp.Ab12Cd",
                                                ".preferences.json.quarrymap-tmp.000000"};
    const std::vector<std::string> others = {".preferences.json.Ab12Cd",
                                             ".preferences.json.backup",
                                             ".preferences.json.quarrymap-tmp.Ab12C",
                                             ".preferences.json.quarrymap-tmp.Ab12Cde",
                                             ".preferences.json.quarrymap-tmp.Ab-2Cd",
                                             ".other.json.quarrymap-tmp.Ab12Cd",
                                             "preferences.json.quarrymap-tmp.Ab12Cd",
                                             "preferences.json.unreadable",
                                             ".preferences.json.lock.quarrymap-tmp.Ab12Cd"};
    for (const auto& name : leftovers) {
        place(name);
    }
    for (const auto& name : others) {
        place(name);
    }
    std::filesystem::create_directory(folder / ".preferences.json.quarrymap-tmp.Zz99Zz");

    {
        // While another writer holds the lock, a copy may be the one it is writing now.
        const int writer = ::open((m_file.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::flock(writer, LOCK_EX), 0);
        JsonPreferencesStore started(m_file);
        ::close(writer);
        for (const auto& name : leftovers) {
            EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
        }
    }

    JsonPreferencesStore started(m_file);
    for (const auto& name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    for (const auto& name : others) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".preferences.json.quarrymap-tmp.Zz99Zz"));
    EXPECT_EQ(started.string("quarrymap.labels"), "kept");
}

// --- Writing on a worker ---------------------------------------------------------------------

using namespace std::chrono_literals;
using WriterEvent = PreferencesStore::WriterEvent;

// Far longer than any step takes: a test waits for a condition, this only ends a hung one.
constexpr auto kPatience = 60s;

// What a store's worker tells, for a test to wait on.
class WriterEvents {
public:
    explicit WriterEvents(PreferencesStore& store)
        : m_listening(store.listen([this](WriterEvent event) {
              std::lock_guard lock(m_mutex);
              m_events.push_back(event);
              m_signal.notify_all();
          })) {}

    bool waitFor(WriterEvent event) {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, kPatience, [&] { return seen(event); });
    }
    bool saw(WriterEvent event) {
        std::lock_guard lock(m_mutex);
        return seen(event);
    }

private:
    bool seen(WriterEvent event) const {
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }

    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<WriterEvent> m_events;
    std::shared_ptr<void> m_listening;
};

// The preferences' lock, held as another program would hold it.
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& file)
        : m_fd(::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~HeldLock() { release(); }
    void release() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

bool waitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Another program holds the lock (stopped, say): changes return at once and show, the wait is
// told, and all of them land, in order, once the lock is free.
TEST_F(JsonPreferences, ChangesWaitingForAHeldLockShowAtOnceAndLandWhenItIsFreed) {
    JsonPreferencesStore store(m_file);
    store.setString("first", "kept");
    store.writeInBackground(10ms);
    WriterEvents events(store);
    HeldLock other(m_file);
    const std::string before = readAll(m_file);

    auto changing = std::async(std::launch::async, [&store] {
        for (int i = 1; i <= 3; ++i) {
            store.setInteger("count", i);
        }
        PersistedStore::changeLabelsLater(store, [](LabelTable& table) {
            table["10.0.0.1"] = "Router";
            return true;
        });
        store.remove("first");
        store.setString("first", "again");
    });
    ASSERT_EQ(changing.wait_for(kPatience), std::future_status::ready)
        << "a change waits for the lock on the changing thread";
    EXPECT_EQ(store.integer("count"), 3);
    EXPECT_EQ(store.string("first"), "again");
    ASSERT_TRUE(events.waitFor(WriterEvent::waitingForLock));
    ASSERT_TRUE(waitUntil([&] { return store.changesShown() == store.changesGiven(); }));
    EXPECT_EQ(PersistedStore::loadLabels(store), (LabelTable{{"10.0.0.1", "Router"}}));
    EXPECT_FALSE(store.flush(10ms));
    EXPECT_EQ(readAll(m_file), before) << "written under another's lock";
    EXPECT_FALSE(events.saw(WriterEvent::written));

    other.release();
    ASSERT_TRUE(store.flush(kPatience));
    EXPECT_TRUE(events.waitFor(WriterEvent::written));
    EXPECT_TRUE(store.lastWriteSucceeded());
    // Byte for byte what writing the same content at once gives.
    const nlohmann::json expected = {
        {"count", 3}, {"first", "again"}, {"quarrymap.labels", {{"10.0.0.1", "Router"}}}};
    EXPECT_EQ(readAll(m_file), expected.dump(2) + "\n");
}

// A window writing on its worker and another process writing at once change one table in turns:
// every entry of both is kept, and the last of a key's changes wins.
TEST_F(JsonPreferences, AWorkerKeepsOrderAndWhatAnotherWriterStored) {
    constexpr int kChanges = 40;
    JsonPreferencesStore window(m_file);
    window.writeInBackground();
    JsonPreferencesStore other(m_file);
    const auto adding = [](std::string entry) {
        return [entry](std::optional<nlohmann::json> stored) {
            auto table = stored.value_or(nlohmann::json::object());
            table[entry] = "x";
            return std::optional(table);
        };
    };
    for (int i = 0; i < kChanges; ++i) {
        window.modifyLater("table", adding("w" + std::to_string(i)));
        window.setInteger("last", i);
        other.modify("table", adding("o" + std::to_string(i)));
    }
    ASSERT_TRUE(window.flush(kPatience));
    const JsonPreferencesStore reader(m_file);
    EXPECT_EQ(reader.value("table").value_or(nlohmann::json()).size(), 2u * kChanges);
    EXPECT_EQ(reader.integer("last"), kChanges - 1);

    WriterEvents events(window);
    other.modify("table", adding("late"));
    EXPECT_FALSE(window.reload()) << "read on the worker";
    ASSERT_TRUE(events.waitFor(WriterEvent::valuesChanged));
    EXPECT_EQ(window.value("table").value_or(nlohmann::json()).size(), 2u * kChanges + 1);
}

// A reload that catches the file emptied by an editor reads it again on the worker, not on the
// thread that asked: the editor finishes after the call has returned.
TEST_F(JsonPreferences, AReloadCatchingTheFileEmptyWaitsOnTheWorker) {
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << R"({"a": 1})";
    JsonPreferencesStore store(m_file);
    store.writeInBackground();
    WriterEvents events(store);

    const int editor = ::open(m_file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(editor, 0);
    const int reads = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(reads, 0);
    ASSERT_GE(::inotify_add_watch(reads, m_file.c_str(), IN_CLOSE_NOWRITE), 0);
    EXPECT_FALSE(store.reload());
    // Once the store has read the empty file, the editor writes the rest.
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    ASSERT_GT(::read(reads, event, sizeof event), 0);
    const std::string whole = R"({"a": 2})";
    ASSERT_EQ(::write(editor, whole.data(), whole.size()), static_cast<ssize_t>(whole.size()));
    ::close(editor);
    ::close(reads);

    ASSERT_TRUE(events.waitFor(WriterEvent::valuesChanged));
    EXPECT_EQ(store.integer("a"), 2);
}

// An editor that saves in place: it empties the file, writes the first `writtenFirst` bytes of
// `whole`, and the rest only once told to finish.
class InPlaceEditor {
public:
    InPlaceEditor(const std::filesystem::path& file, std::string whole, std::size_t writtenFirst)
        : m_fd(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)), m_whole(std::move(whole)),
          m_written(writtenFirst) {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::write(m_fd, m_whole.data(), m_written), static_cast<ssize_t>(m_written));
    }
    ~InPlaceEditor() { finish(); }
    void finish() {
        if (m_fd < 0) {
            return;
        }
        const std::string_view rest = std::string_view(m_whole).substr(m_written);
        EXPECT_EQ(::write(m_fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    std::string m_whole;
    std::size_t m_written;
};

// An editor that saves in place holds the file empty or half written for longer than the store
// waits: a reload keeps every value, and a change, at once or on a worker, drops no key, label
// or favourite, also when another writer replaced the file since the store last read it, or
// (on a worker, which can try again) when the store was made meanwhile. Only a file the user
// deleted starts afresh.
TEST_F(JsonPreferences, AFileHeldEmptyByAnEditorLosesNoKey) {
    const LabelTable labels = [] {
        LabelTable table;
        for (int i = 1; i <= 50; ++i) {
            table["10.0.0." + std::to_string(i)] = "Label " + std::to_string(i);
        }
        return table;
    }();
    const std::vector<SavedRange> ranges = {{"10.0.0.0/24", "Office"}, {"10.1.0.0/24", {}}};
    enum class Editor { emptied, halfWritten, deleted };
    // When the editor starts.
    enum class Start { afterTheStoreRead, afterAnotherWriter, beforeTheStore };
    struct Case {
        const char* name;
        Editor editor;
        Start start;
        bool atOnceToo = true;
    };
    const Case cases[] = {
        {"emptied", Editor::emptied, Start::afterTheStoreRead},
        {"half written", Editor::halfWritten, Start::afterTheStoreRead},
        {"emptied once another writer replaced it", Editor::emptied, Start::afterAnotherWriter},
        {"emptied before the store was made", Editor::emptied, Start::beforeTheStore, false},
        {"deleted", Editor::deleted, Start::afterTheStoreRead},
    };
    for (const bool onWorker : {false, true}) {
        for (const Case& c : cases) {
            if (!onWorker && !c.atOnceToo) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (onWorker ? ", on a worker" : ", at once"));
            std::filesystem::remove_all(m_file.parent_path());
            {
                JsonPreferencesStore other(m_file);
                other.setString("other.tool.key", "kept");
                PersistedStore::saveLabels(other, labels);
                PersistedStore::saveRanges(other, ranges);
            }
            std::optional<InPlaceEditor> editor;
            const auto startEditor = [&] {
                const std::string whole = readAll(m_file);
                if (c.editor == Editor::deleted) {
                    std::filesystem::remove(m_file);
                } else {
                    editor.emplace(m_file, whole,
                                   c.editor == Editor::halfWritten ? whole.size() / 2 : 0);
                }
            };
            if (c.start == Start::beforeTheStore) {
                startEditor();
            }
            JsonPreferencesStore store(m_file);
            store.setNoticeHandler([](const PreferencesNotice&) {});
            if (onWorker) {
                store.writeInBackground();
            }
            if (c.start == Start::afterAnotherWriter) {
                JsonPreferencesStore(m_file).setInteger("another.writer", 1);
            }
            if (c.start != Start::beforeTheStore) {
                startEditor();
            }
            const bool kept = c.editor != Editor::deleted;
            const std::size_t shown = kept && c.start != Start::beforeTheStore ? labels.size() : 0u;
            store.reload();
            ASSERT_TRUE(store.flush(kPatience));
            EXPECT_EQ(PersistedStore::loadLabels(store).size(), shown);

            store.setBoolean("quarrymap.inspector", true);
            ASSERT_TRUE(store.flush(kPatience));
            EXPECT_EQ(store.boolean("quarrymap.inspector"), true);
            EXPECT_EQ(PersistedStore::loadLabels(store).size(), shown);
            if (editor) {
                editor->finish();
            }
            store.reload();
            ASSERT_TRUE(store.flush(kPatience));

            const JsonPreferencesStore written(m_file);
            EXPECT_EQ(written.boolean("quarrymap.inspector"), true);
            EXPECT_EQ(PersistedStore::loadLabels(written), kept ? labels : LabelTable{});
            EXPECT_EQ(PersistedStore::loadRanges(written),
                      kept ? ranges : std::vector<SavedRange>{});
            EXPECT_EQ(written.string("other.tool.key"),
                      kept ? std::optional<std::string>("kept") : std::nullopt);
            EXPECT_EQ(written.integer("another.writer"), c.start == Start::afterAnotherWriter
                                                             ? std::optional<std::int64_t>(1)
                                                             : std::nullopt);
            EXPECT_EQ(PersistedStore::loadLabels(store).size(), kept ? labels.size() : 0u);
        }
    }
}

TEST_F(JsonPreferences, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    EXPECT_EQ(JsonPreferencesStore::defaultPath(), m_folder / "quarrymap" / "preferences.json");
    ::setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(JsonPreferencesStore::defaultPath().filename(), "preferences.json");
    EXPECT_TRUE(JsonPreferencesStore::defaultPath().is_absolute());
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
} // namespace quarry
