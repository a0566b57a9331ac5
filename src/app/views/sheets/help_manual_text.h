#pragma once

#include <string>
#include <vector>

#include "app/views/sheets/help_section.h"

namespace quarry {

// One block of the user guide's text, already in the current language (command lines and step
// numbers are the same in both).
struct HelpBlock {
    enum class Kind {
        heading,
        paragraph,
        code,   // a command line, selectable
        bullet, // term — text
        step,   // number, term (its title), text
    };

    Kind kind = Kind::paragraph;
    std::string number;
    std::string term;
    std::string text;

    bool operator==(const HelpBlock&) const = default;
};

// The blocks of one section, in order. The guide describes this program as it runs on Linux.
std::vector<HelpBlock> helpContent(HelpSection section);

} // namespace quarry
