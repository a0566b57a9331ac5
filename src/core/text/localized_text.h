#pragma once

#include <string>
#include <string_view>

namespace quarry {

// Whether texts are chosen in English now. The language is the user's choice, which
// Localization (core/model/localization.cpp) detects, keeps and defines this from; texts below
// the model read it here without knowing where the choice comes from.
bool textsInEnglish();

// The text of the current language, chosen at the moment of the call: French first, English second.
std::string L(std::string_view french, std::string_view english);

} // namespace quarry
