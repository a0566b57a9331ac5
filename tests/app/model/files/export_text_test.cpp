#include "app/model/files/export_text.h"

#include "core/model/localization.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarry {
namespace {

using ExportService::Row;

std::vector<Row> visited(const ExportService::RowSource& source) {
    std::vector<Row> rows;
    source.each([&rows](const Row& row) { rows.push_back(row); });
    return rows;
}

// One row is refilled for every host: nothing of a labelled, typed host may stay in the row of
// the plain host read after it.
TEST(ExportTextRows, AreTheRowsOfTheHostsAtTheirPositionsOnEveryPass) {
    LanguageGuard english{AppLanguage::en};
    Host tv;
    tv.ip = "10.0.0.1";
    tv.mac = "aa:bb:cc:dd:ee:01";
    tv.bonjourName = "Living Room";
    tv.services = {"Chromecast"};
    Host gone;
    gone.ip = "10.0.0.2";
    gone.status = Host::Status::dead;
    Host plain;
    plain.ip = "10.0.0.3";
    plain.serviceTitle = "Login";
    const std::vector<Host> hosts{plain, gone, tv};
    const std::vector<std::size_t> positions{2, 1, 0};
    const LabelTable labels{{"aa:bb:cc:dd:ee:01", "TV"}};
    const ExportService::LabelFunction label = [&labels](const Host& host) {
        return MACAddress::label(labels, host.mac, host.ip);
    };

    const auto expectedAlive = ExportService::rows({tv, plain}, label);
    ASSERT_EQ(expectedAlive[0].label, "TV");
    ASSERT_EQ(expectedAlive[0].deviceType, "tv");
    const auto alive = ExportText::rowsOf(hosts, positions, true, labels);
    EXPECT_EQ(alive.count, 2u);
    EXPECT_EQ(visited(alive), expectedAlive);
    EXPECT_EQ(visited(alive), expectedAlive) << "a second pass reads the same rows";

    const auto all = ExportText::rowsOf(hosts, positions, false, labels);
    EXPECT_EQ(all.count, 3u);
    EXPECT_EQ(visited(all), ExportService::rows({tv, gone, plain}, label));
}

} // namespace
} // namespace quarry
