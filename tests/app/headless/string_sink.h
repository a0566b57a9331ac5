#pragma once

#include <string>

#include "core/io/text_sink.h"

namespace quarry {

// Collects what the command writes; `refuseWith` makes every write fail with that errno.
class StringSink final : public TextSink {
public:
    int write(std::string_view text) override {
        if (refuseWith != 0) {
            return refuseWith;
        }
        text_.append(text);
        return 0;
    }
    const std::string& text() const { return text_; }

    int refuseWith = 0;

private:
    std::string text_;
};

} // namespace quarry
