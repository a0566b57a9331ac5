#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// The open and save dialogs. Each runs modally and gives the chosen file, or nothing when the
// user cancels. The real ones (QFileDialog) live with the widgets; tests answer from a script.
class FileDialogs {
public:
    // One choice of the dialog's type list: "Saved scans" with {"quarrydoc", "json"}.
    struct FileType {
        std::string name;
        std::vector<std::string> extensions; // without the dot
        friend bool operator==(const FileType&, const FileType&) = default;
    };

    // What a dialog is for: each kind starts in the folder where the user last chose a file of
    // that kind.
    enum class Kind { savedScan, targetList, exportFile };

    struct OpenRequest {
        Kind kind;
        std::string message; // what the user is asked to choose
        std::vector<FileType> types;
    };

    struct SaveRequest {
        Kind kind;
        std::string message;         // may be empty
        std::vector<FileType> types; // empty: any file
        std::string proposedName;
    };

    virtual ~FileDialogs() = default;
    // One existing file.
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const OpenRequest& request) = 0;
    virtual std::optional<std::filesystem::path> chooseFileToSave(const SaveRequest& request) = 0;

    // Dialogs that are always cancelled, for headless runs.
    static std::shared_ptr<FileDialogs> none();
};

} // namespace quarry
