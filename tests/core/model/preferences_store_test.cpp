#include "core/model/preferences_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/model/json_preferences_store.h"
#include "core/model/memory_preferences_store.h"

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

    // No temporary file is left behind, and the file is the user's alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    struct stat info {};
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(JsonPreferences, UnreadableFileIsKeptAsideNotLost) {
    std::filesystem::create_directories(m_file.parent_path());
    std::ofstream(m_file) << "{ not json";
    JsonPreferencesStore store(m_file);
    EXPECT_EQ(store.string("anything"), std::nullopt);
    store.setString("key", "caf\xe9"); // not UTF-8: replaced, never a failed write
    EXPECT_TRUE(store.lastWriteSucceeded());
    EXPECT_EQ(readAll(m_file.string() + ".unreadable"), "{ not json");
    EXPECT_EQ(JsonPreferencesStore(m_file).string("key"), "caf\xEF\xBF\xBD");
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
