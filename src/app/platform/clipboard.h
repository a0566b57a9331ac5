#pragma once

#include <QString>

#include <memory>
#include <string>

namespace quarry {

// The system clipboard, as far as the models use it: replacing its contents with plain text.
// The real one (QClipboard) lives with the widgets; tests record what was copied.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Clears the clipboard, then puts `text` on it as plain text. The clipboard shares the
    // text: a large one is converted beforehand, off the window's thread.
    virtual void setText(QString text) = 0;
    // The same for a short text, converted here.
    void setText(const std::string& text);

    // A clipboard that keeps nothing, for headless runs.
    static std::shared_ptr<Clipboard> none();
};

} // namespace quarry
