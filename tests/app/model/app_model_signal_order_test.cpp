#include "app/model/app_model.h"

#include "app/model/host_fixtures.h"
#include "app/model/run/scan_controller.h"
#include "support/app_model_fixture.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quarry {
namespace {

using testing::AppModelTest;

// Views read one part when another tells them of a change: the port-scan sheet reads its
// targets when it is presented, the status bar reads whether a file is being read when the
// line changes. The parts' signals must come in the order the model always gave them.
class AppModelSignalOrderTest : public AppModelTest {
protected:
    std::vector<std::string> heard;

    void listen() {
        auto& m = model();
        const auto hear = [this](QObject* sender, auto signal, const char* name) {
            QObject::connect(
                static_cast<typename QtPrivate::FunctionPointer<decltype(signal)>::Object*>(sender),
                signal, sender, [this, name] { heard.emplace_back(name); });
        };
        hear(&m.presentation(), &WindowPresentation::presentationChanged, "presentation");
        hear(&m.presentation(), &WindowPresentation::rangeEditCommitRequested, "rangeCommit");
        hear(&m.presentation(), &WindowPresentation::alertChanged, "alert");
        hear(&m.inputs(), &SheetInputs::portScanTargetsChanged, "portScanTargets");
        hear(&m.status(), &StatusLine::statusFlashChanged, "flash");
        hear(&m.status(), &StatusLine::statusMessageChanged, "message");
        hear(&m.status(), &StatusLine::isIndeterminateChanged, "indeterminate");
        hear(&m.documents(), &Documents::openingFileChanged, "openingFile");
        hear(&m.documents(), &Documents::importingFileChanged, "importingFile");
        hear(&m.documents().baseline(), &BaselineLoader::comparingFileChanged, "comparingFile");
        hear(&m, &AppModel::languageChanged, "language");
    }
};

TEST_F(AppModelSignalOrderTest, PartsTellTheirChangesInTheModelsOrder) {
    QTemporaryDir dir;
    const auto folder = std::filesystem::path(dir.path().toStdString());
    const auto list = folder / "targets.txt";
    std::ofstream(list) << "10.0.0.1\n";
    struct Case {
        const char* what;
        std::function<void(AppModel&)> act;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {"a flash", [](AppModel& m) { m.status().flash("Done"); }, {"flash", "message"}},
        {"a language",
         [](AppModel& m) { m.setLanguage(AppLanguage::fr); },
         {"language", "message"}},
        {"a port scan asked for",
         [this](AppModel& m) {
             m.scan().applySnapshot(test::scanOf(1));
             heard.clear();
             m.beginPortScan(std::set<Uuid>{m.scan().hosts().all().front().id});
         },
         {"portScanTargets", "presentation"}},
        {"an open",
         [&](AppModel& m) { m.documents().open(folder / "missing.quarrydoc"); },
         {"rangeCommit", "openingFile", "indeterminate", "message"}},
        {"an import",
         [&](AppModel& m) { m.documents().importTargets(list); },
         {"rangeCommit", "importingFile", "indeterminate", "message"}},
        {"a comparison",
         [&](AppModel& m) { m.documents().baseline().compare(folder / "missing.quarrydoc"); },
         {"comparingFile", "indeterminate", "message"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        resetModel();
        heard.clear();
        listen();
        each.act(model());
        EXPECT_EQ(heard, each.order);
        waitForOpen();
    }
}

} // namespace
} // namespace quarry
