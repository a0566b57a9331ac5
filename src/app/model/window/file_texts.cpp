#include "app/model/window/file_texts.h"

#include "core/text/localized_text.h"
#include "core/text/shown_file_name.h"
#include "core/text/system_error_text.h"

namespace quarry {

FileDialogs::FileType savedScanType() {
    return {L("Scans enregistrés", "Saved scans"), {"quarrydoc"}};
}

FileDialogs::FileType jsonType() {
    return {"JSON", {"json"}};
}

// Files are written as the command line's --output writes them, a regular file replaced whole
// and atomically, but only files: a FIFO would hold the window until a reader came, and a
// device or a socket is no place for a document.
std::string writeFailureText(const std::filesystem::path& file, const FileWriteFailure& failure) {
    const std::string name = shownFileName(file);
    switch (failure.reason) {
    case FileWriteFailure::Reason::notRegularFile:
        return L(name + " : ce n'est pas un fichier ordinaire (rien ne s'enregistre dans un tube "
                        "ou un périphérique).",
                 name + ": it is not a regular file (nothing is saved to a pipe or a device).");
    case FileWriteFailure::Reason::socket:
        return L(name + " : c'est un socket, pas un fichier.",
                 name + ": it is a socket, not a file.");
    case FileWriteFailure::Reason::system:
        break;
    }
    return name + L(" : ", ": ") + systemErrorText(failure.error);
}

} // namespace quarry
