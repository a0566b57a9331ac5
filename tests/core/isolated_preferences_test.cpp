// Every unit test runs against an in-memory preferences store, never the user's real file.
#include <gtest/gtest.h>

#include <memory>

#include "core/model/memory_preferences_store.h"

namespace {

class IsolatedPreferences : public ::testing::Environment {
public:
    void SetUp() override {
        quarry::PreferencesStore::setStandard(std::make_shared<quarry::MemoryPreferencesStore>());
    }
};

const auto* const kIsolatedPreferences =
    ::testing::AddGlobalTestEnvironment(new IsolatedPreferences);

} // namespace
