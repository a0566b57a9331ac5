#pragma once

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"

namespace quarry {

// Switches the process's language for one test and puts the previous one back.
class LanguageGuard {
public:
    explicit LanguageGuard(AppLanguage language) : m_previous(Localization::current()) {
        Localization::set(language, m_store, /*persist=*/false);
    }
    ~LanguageGuard() { Localization::set(m_previous, m_store, /*persist=*/false); }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    AppLanguage m_previous;
    MemoryPreferencesStore m_store;
};

} // namespace quarry
