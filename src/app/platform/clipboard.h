#pragma once

#include <memory>
#include <string>

namespace quarry {

// The system clipboard, as far as the models use it: replacing its contents with plain text.
// The real one (QClipboard) lives with the widgets; tests record what was copied.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Clears the clipboard, then puts `text` on it as plain text.
    virtual void setText(const std::string& text) = 0;

    // A clipboard that keeps nothing, for headless runs.
    static std::shared_ptr<Clipboard> none();
};

} // namespace quarry
