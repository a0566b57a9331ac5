#include "app/model/app_model.h"

#include "core/report/snapshot_io.h"
#include "support/app_model_fixture.h"
#include "support/language_guard.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarry {
namespace {

using testing::AppModelTest;
namespace fs = std::filesystem;

// Saved scans of every age and their reopening, saved again and exported by an earlier build
// (tests/data/saved_scans): the demo scan, a scan of the network lab and an older document with
// nulls, duplicate keys, unknown keys and numbers beyond a port. Reopening, saving and exporting
// must give the same bytes.
const fs::path kCorpus = fs::path(QUARRYMAP_TEST_DATA_DIR) / "saved_scans";

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SavedScanCorpusTest : public AppModelTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The moment the expected files were written at.
        clock->advance(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::seconds(1'800'000'000) - clock->wallNow().time_since_epoch()));
    }

    std::string expected(std::string_view suffix) const {
        return contents(kCorpus / (std::string(GetParam()) + "." + std::string(suffix)));
    }

    std::string exported(ExportFormat format) {
        const auto text = model().documents().exporter().exportText(format, /*visibleOnly=*/false);
        return text ? *text : "error: " + text.error();
    }
};

TEST_P(SavedScanCorpusTest, ReopenedSavedAndExportedAsBefore) {
    openAndWait(kCorpus / GetParam());
    ASSERT_FALSE(model().presentation().alert()) << model().presentation().alert()->message;

    EXPECT_EQ(SnapshotIO::encode(controller().makeSnapshot()).value(),
              expected("resaved.quarrydoc"));
    EXPECT_EQ(exported(ExportFormat::csv), expected("en.all.csv"));
    EXPECT_EQ(exported(ExportFormat::json), expected("en.all.json"));
    EXPECT_EQ(exported(ExportFormat::ipPort), expected("en.all.ipport"));
    EXPECT_EQ(exported(ExportFormat::text), expected("en.all.txt"));
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(exported(ExportFormat::text), expected("fr.all.txt"));
}

INSTANTIATE_TEST_SUITE_P(Corpus, SavedScanCorpusTest,
                         ::testing::Values("demo.quarrydoc", "lab.quarrydoc",
                                           "legacy.hostsweep.json"));

} // namespace
} // namespace quarry
