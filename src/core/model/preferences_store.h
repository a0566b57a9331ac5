#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/model/preferences_notice.h"

namespace quarry {

// The application's preferences: a typed key-value store shared by the window and the command
// line. Values keep their JSON types (booleans, numbers, texts, lists, maps); byte data is kept
// apart from text as an object {"base64": "..."}. Every typed read gives nothing when the key is
// missing or holds a value of another type, never a crash. Implementations are thread-safe.
class PreferencesStore {
public:
    using Data = std::vector<std::uint8_t>;
    using StringMap = std::map<std::string, std::string, std::less<>>;
    using NoticeHandler = std::function<void(const PreferencesNotice&)>;
    // The new value of one key given the value stored under it now (nothing: absent, and
    // returned: remove the key).
    using Change = std::function<std::optional<nlohmann::json>(std::optional<nlohmann::json>)>;

    virtual ~PreferencesStore() = default;

    // The raw stored value, or nothing when the key is absent.
    virtual std::optional<nlohmann::json> value(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, nlohmann::json value) = 0;
    virtual void remove(std::string_view key) = 0;
    // Sets the key to what `change` makes of the value stored under it at this moment, so that
    // what another writer stored there since this store last read it is changed, not replaced.
    // `change` runs with the store locked: it must not use the store. A store that writes on a
    // worker runs it there again, later: it must then own what it uses.
    virtual void modify(std::string_view key, const Change& change);

    std::optional<std::string> string(std::string_view key) const;
    // A JSON Boolean only: "true" and 1 read as nothing.
    std::optional<bool> boolean(std::string_view key) const;
    // Any stored value read as a Boolean, the way every key documented as "the store's Boolean
    // reading" is read: a Boolean as itself, a number as not zero, a text as true when it is
    // "yes", "true" or "1" (trimmed, any case), anything else as false. Nothing only when the
    // key is absent.
    std::optional<bool> booleanReading(std::string_view key) const;
    // Any JSON number (integers included).
    std::optional<double> number(std::string_view key) const;
    // Integers only: 3 reads, 3.5 and "3" do not.
    std::optional<std::int64_t> integer(std::string_view key) const;
    // Nothing unless every element is a text.
    std::optional<std::vector<std::string>> stringList(std::string_view key) const;
    // Nothing unless every value is a text.
    std::optional<StringMap> stringMap(std::string_view key) const;
    std::optional<Data> data(std::string_view key) const;

    void setString(std::string_view key, std::string value);
    void setBoolean(std::string_view key, bool value);
    void setNumber(std::string_view key, double value);
    void setInteger(std::string_view key, std::int64_t value);
    void setStringList(std::string_view key, const std::vector<std::string>& value);
    void setStringMap(std::string_view key, const StringMap& value);
    void setData(std::string_view key, const Data& value);

    // The file behind the store, which other processes and hand edits may change; nothing for
    // a store that lives in memory.
    virtual std::optional<std::filesystem::path> file() const { return std::nullopt; }
    // Takes what the file holds now, for changes made elsewhere since this store last read or
    // wrote it. Returns whether any value the store gives changed.
    virtual bool reload() { return false; }

    // Receives the failures of the file behind the store, including those met before the
    // handler was set; a store without a file has none. An empty handler restores the default.
    virtual void setNoticeHandler(NoticeHandler handler);

    // --- Writing on a worker -----------------------------------------------------------------
    // A store that writes its file on a worker of its own (writeInBackground) hands each change
    // and each reload to it, in order, and returns at once; the rest write as they change.
    enum class WriterEvent {
        valuesChanged,  // a reload or a write took values another writer stored
        waitingForLock, // another program has held the file's lock for a while
        written,        // every change given so far is written (or kept in memory on failure)
    };
    // Called on the worker, never with the store's values locked: it may read them.
    using WriterListener = std::function<void(WriterEvent)>;

    // From now on changes and reloads go to a worker. Values read show a change at once
    // (modifyLater: once changesShown() counts it); reload() then returns false and tells
    // valuesChanged later.
    virtual void writeInBackground() {}
    virtual bool writesInBackground() const { return false; }
    // As modify, but a store that writes on a worker makes the change there, also to the
    // values it gives: for a change that costs. The change runs there, perhaps more than once,
    // so it must own what it uses. Each key is changed one way only, at once or later.
    virtual void modifyLater(std::string_view key, Change change) { modify(key, change); }
    // How many changes modifyLater was given so far, and how many of the first of them the
    // values read show.
    virtual std::uint64_t changesGiven() const { return 0; }
    virtual std::uint64_t changesShown() const { return 0; }
    // Tells `listener` of the worker's events until the returned handle is released.
    virtual std::shared_ptr<void> listen(WriterListener listener);
    // Waits until the worker wrote every change given, at most `limit`; true when it did.
    virtual bool flush(std::chrono::milliseconds limit);
};

} // namespace quarry
