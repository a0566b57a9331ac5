#include "app/views/connection_symbol.h"

#include "app/views/symbols.h"

#include <gtest/gtest.h>

#include <string>

namespace quarry {
namespace {

// An unknown name would leave an empty square on the inspector's button and in the menu.
TEST(ConnectionSymbol, EveryConnectionHasASymbolThatDraws) {
    for (const auto connection : allCases<HostActions::Connection>()) {
        const auto name = connectionSymbol(connection);
        EXPECT_TRUE(symbolGlyph(name).has_value())
            << rawValue(connection) << ": \"" << std::string(name) << '"';
    }
}

} // namespace
} // namespace quarry
