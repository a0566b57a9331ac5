#pragma once

#include "core/model/localization.h"

namespace quarry {

// Switches the process's language for one test and puts the previous one back.
class LanguageGuard {
public:
    explicit LanguageGuard(AppLanguage language) : m_previous(Localization::current()) {
        Localization::set(language);
    }
    ~LanguageGuard() { Localization::set(m_previous); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    AppLanguage m_previous;
};

} // namespace quarry
