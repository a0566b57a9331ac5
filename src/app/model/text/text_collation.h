#pragma once

#include <QCollator>

namespace quarry {

// The orders people expect of lists in the current language, through ICU: case ignored and,
// for `naturalOrder`, digit runs compared by value ("host2" before "host10"), as a file
// manager sorts names. Build one per sort: the language can change between two.
class TextCollation {
public:
    static QCollator naturalOrder();
    static QCollator caseInsensitiveOrder();
};

} // namespace quarry
