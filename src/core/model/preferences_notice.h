#pragma once

#include <filesystem>
#include <string>

namespace quarry {

// A failure of the preferences file that the user must hear of: settings that read as their
// defaults, or changes that do not reach the file. The store raises each kind once, except
// `setAside`, raised for every copy it keeps.
struct PreferencesNotice {
    enum class Kind {
        tooLarge,       // the file is larger than the store reads: left alone, changes unsaved
        notAFile,       // a folder, socket, FIFO or device is in its place: changes unsaved
        unreadable,     // it could not be read (`error`): left alone, changes unsaved
        notAnObject,    // it holds no JSON object: it is set aside before the next change
        notSetAside,    // such a file could not be copied (`error`): left alone, changes unsaved
        setAside,       // such a file was copied to `copy`, then replaced
        notSaved,       // a change could not be written (`error`): kept in memory only
        tooLargeToSave, // a change would make the file larger than the store reads: not written
    };

    Kind kind = Kind::unreadable;
    std::filesystem::path file;
    std::filesystem::path copy; // setAside only
    int error = 0;              // errno, for the kinds that name one
    // What stands where the file should be, for notAFile.
    enum class Occupant { folder, socket, fifo, device };
    Occupant occupant = Occupant::folder;

    // Both in the current language.
    std::string title() const;
    std::string message() const;

    friend bool operator==(const PreferencesNotice&, const PreferencesNotice&) = default;
};

} // namespace quarry
