#pragma once

#include <QString>

#include <string_view>

namespace quarry {

// A UTF-8 text of the models and the engine, whole.
QString qtext(std::string_view text);
// The French or the English text, in the language current now.
QString localized(std::string_view french, std::string_view english);

} // namespace quarry
