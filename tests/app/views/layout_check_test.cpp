// Every view and sheet of the window, in both languages, at the window's minimum size and at its
// default size: no text control smaller than its text needs (unless it elides with "…"), none
// cut by its parents, no two siblings of one layout on top of each other. Each case is also
// kept as a picture (layout_<case>_<language>_<size>.png) for a person to look at.
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "app/headless/synthetic_scan.h"
#include "app/views/chrome/comparison_popover.h"
#include "app/views/chrome/subnet_calculator_popover.h"
#include "app/views/chrome/warnings_popover.h"
#include "app/views/controls/commit_field.h"
#include "app/views/sheets/help_manual_sheet.h"
#include "app/views/sheets/update_sheet.h"
#include "app/views/window/preferences_window.h"
#include "app/views/window/sheet_presenter.h"
#include "core/model/persisted_store.h"
#include "support/layout_check.h"
#include "support/view_snapshot.h"
#include "window/window_fixture.h"

namespace quarry::testing {
namespace {

using P = Presentation;

enum class WindowSize { minimum, standard };

class LayoutScene;

// One state of the window, and the widget it shows that state in (the window itself, a sheet,
// the preferences window or a popover).
struct ViewCase {
    std::string name;
    std::function<QWidget*(LayoutScene&)> show;
};

struct LayoutCase {
    ViewCase view;
    AppLanguage language;
    WindowSize size;
};

std::string caseName(const LayoutCase& c) {
    return c.view.name + (c.language == AppLanguage::fr ? "_fr" : "_en") +
           (c.size == WindowSize::minimum ? "_minimum" : "_default");
}

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << caseName(c);
}

class LayoutScene : public WindowTest, public ::testing::WithParamInterface<LayoutCase> {
public:
    void sizeWindow(WindowSize size) {
        window().show();
        processEvents();
        window().resize(size == WindowSize::minimum
                            ? window().minimumSizeHint().expandedTo(window().minimumSize())
                            : MainWindow::defaultSize);
        processEvents();
    }

    QWidget* mainWindow() { return &window(); }

    QWidget* sheet(P flag) {
        model().presentation().setPresented(flag, true);
        processEvents();
        return window().sheets().currentSheet();
    }

    template <typename Content> Content* sheetContent() {
        return qobject_cast<Content*>(window().sheets().currentContent());
    }

    template <typename Popover> QWidget* popover(P flag) {
        model().presentation().setPresented(flag, true);
        processEvents();
        return window().findChild<Popover*>();
    }

    QWidget* demoResults() {
        SyntheticScan::load(model(), /*withComparison=*/true);
        processEvents();
        return &window();
    }

    // A finished run that found two devices and left warnings behind.
    void runWithWarnings() {
        startRun("10.0.0.1-10.0.0.254");
        auto named = aliveHost("10.0.0.7");
        named.hostname = "printer-of-the-second-floor.example.lan";
        named.vendor = "Hewlett Packard Enterprise";
        feed({HostEvent{aliveHost("10.0.0.1")}, HostEvent{named},
              WarningEvent{ScanWarning::icmpUnavailable()},
              WarningEvent{ScanWarning::arpFailed("ip: command timed out after 3 s")},
              WarningEvent{ScanWarning::bannerFetchFailures(4)}});
        endRun();
        processEvents();
    }

    // The calculator open on a block, then `typed` committed with Return while it is shown.
    QWidget* subnetCalculatorAfterReturn(const char* typed) {
        model().inputs().setSubnetInput("192.168.1.0/24");
        auto* popover = qobject_cast<SubnetCalculatorPopover*>(
            this->popover<SubnetCalculatorPopover>(P::subnetCalculator));
        CommitField* field = popover->inputField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(typed));
        QTest::keyClick(field, Qt::Key_Return);
        processEvents();
        return popover;
    }

    void importList() {
        const auto path = std::filesystem::path(m_folder.path().toStdString()) /
                          "office-printers-and-cameras-second-floor.txt";
        std::ofstream(path) << "10.0.0.1\n10.0.0.2-10.0.0.40\n192.168.7.0/24\n";
        ASSERT_TRUE(controller().loadImportedFile(path));
        processEvents();
    }

private:
    QTemporaryDir m_folder;
};

std::vector<ViewCase> viewCases() {
    std::vector<ViewCase> cases = {
        {"welcome",
         [](LayoutScene& s) {
             s.controller().settings().setRangeInput("192.168.1.0/24");
             return s.mainWindow();
         }},
        {"welcome_without_range",
         [](LayoutScene& s) {
             s.controller().settings().setRangeInput("");
             return s.mainWindow();
         }},
        {"welcome_long_range",
         [](LayoutScene& s) {
             s.controller().settings().setRangeInput(
                 "10.0.0.1-10.0.0.50, 192.168.100.0/24, 172.16.0.0/16");
             return s.mainWindow();
         }},
        {"welcome_imported_list",
         [](LayoutScene& s) {
             s.importList();
             return s.mainWindow();
         }},
        {"welcome_discovering",
         [](LayoutScene& s) {
             s.startRun("10.0.0.1-10.0.0.254");
             s.feed({ProgressEvent{17, 254}});
             return s.mainWindow();
         }},
        {"welcome_nothing_answered",
         [](LayoutScene& s) {
             s.startRun("10.0.0.1-10.0.0.254");
             s.feed({WarningEvent{ScanWarning::localNetworkDenied()}});
             s.endRun();
             return s.mainWindow();
         }},
        {"results", [](LayoutScene& s) { return s.demoResults(); }},
        {"results_several_selected",
         [](LayoutScene& s) {
             s.demoResults();
             s.model().selectAll();
             return s.mainWindow();
         }},
        {"results_nothing_selected",
         [](LayoutScene& s) {
             s.demoResults();
             s.controller().hosts().setSelection({});
             return s.mainWindow();
         }},
        {"results_with_warnings",
         [](LayoutScene& s) {
             s.runWithWarnings();
             return s.mainWindow();
         }},
        {"results_with_favourites",
         [](LayoutScene& s) {
             s.demoResults();
             for (const char* range : {"10.0.0.0/24", "172.16.0.0/16"}) {
                 s.controller().settings().setRangeInput(range);
                 s.controller().favourites().toggle(s.controller().settings().rangeInput());
             }
             s.controller().favourites().rename("10.0.0.0/24", "Studio lights and stage consoles");
             return s.mainWindow();
         }},
        {"scanning",
         [](LayoutScene& s) {
             s.startRun("10.0.0.1-10.0.0.254");
             s.feed({ProgressEvent{40, 254}, HostEvent{LayoutScene::aliveHost("10.0.0.3")}});
             return s.mainWindow();
         }},
        {"about", [](LayoutScene& s) { return s.sheet(P::about); }},
        {"shortcuts", [](LayoutScene& s) { return s.sheet(P::shortcuts); }},
        {"export",
         [](LayoutScene& s) {
             s.demoResults();
             return s.sheet(P::exportSheet);
         }},
        {"port_scan",
         [](LayoutScene& s) {
             s.demoResults();
             s.model().beginPortScan();
             s.processEvents();
             return s.window().sheets().currentSheet();
         }},
        {"update", [](LayoutScene& s) { return s.sheet(P::updater); }},
        {"update_available",
         [](LayoutScene& s) {
             QWidget* sheet = s.sheet(P::updater);
             ReleaseInfo release;
             release.version = "2.4.0";
             release.notesEN = "Faster discovery on large networks.\nFixes a crash when a "
                               "saved scan names a device with a very long name.";
             release.notesFR = "Découverte plus rapide sur les grands réseaux.\nCorrige un arrêt "
                               "quand un scan enregistré nomme un appareil au nom très long.";
             s.sheetContent<UpdateSheet>()->render(UpdaterState::updateAvailable(release));
             s.processEvents();
             return sheet;
         }},
        {"update_failed",
         [](LayoutScene& s) {
             QWidget* sheet = s.sheet(P::updater);
             s.sheetContent<UpdateSheet>()->render(UpdaterState::failed(
                 "Could not resolve host: releases.example.org (the name server did not "
                 "answer in time)"));
             s.processEvents();
             return sheet;
         }},
        {"rename_range",
         [](LayoutScene& s) {
             s.controller().settings().setRangeInput("192.168.1.0/24");
             s.controller().favourites().toggle(s.controller().settings().rangeInput());
             s.model().presentation().setRenamingRange(
                 s.controller().favourites().ranges().front());
             s.processEvents();
             return s.window().sheets().currentSheet();
         }},
        {"preferences",
         [](LayoutScene& s) {
             s.command(WindowTest::Command::preferences).trigger();
             s.processEvents();
             return s.window().preferencesWindow();
         }},
        {"subnet_calculator",
         [](LayoutScene& s) {
             s.model().inputs().setSubnetInput("192.168.1.0/24");
             return s.popover<SubnetCalculatorPopover>(P::subnetCalculator);
         }},
        {"subnet_calculator_invalid",
         [](LayoutScene& s) {
             s.model().inputs().setSubnetInput("10.0.0.1-10.0.0.50");
             return s.popover<SubnetCalculatorPopover>(P::subnetCalculator);
         }},
        {"subnet_calculator_after_return",
         [](LayoutScene& s) { return s.subnetCalculatorAfterReturn("10.20.0.0/22"); }},
        {"subnet_calculator_after_return_invalid",
         [](LayoutScene& s) { return s.subnetCalculatorAfterReturn("10.20.0.0/33"); }},
        {"comparison",
         [](LayoutScene& s) {
             s.demoResults();
             return s.popover<ComparisonPopover>(P::diff);
         }},
        {"warnings",
         [](LayoutScene& s) {
             s.runWithWarnings();
             return s.popover<WarningsPopover>(P::warnings);
         }},
    };
    const std::pair<HelpSection, const char*> sections[] = {
        {HelpSection::quickStart, "quick_start"},
        {HelpSection::profiles, "profiles"},
        {HelpSection::device, "device"},
        {HelpSection::memory, "memory"},
        {HelpSection::tools, "tools"},
        {HelpSection::limits, "limits"},
    };
    for (const auto& [section, name] : sections) {
        cases.push_back({std::string("guide_") + name, [section](LayoutScene& s) {
                             QWidget* sheet = s.sheet(P::help);
                             s.sheetContent<HelpManualSheet>()->select(section);
                             s.processEvents();
                             return sheet;
                         }});
    }
    return cases;
}

std::vector<LayoutCase> allCases() {
    std::vector<LayoutCase> cases;
    for (const auto& view : viewCases()) {
        for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
            for (const auto size : {WindowSize::minimum, WindowSize::standard}) {
                cases.push_back({view, language, size});
            }
        }
    }
    return cases;
}

using LayoutCheck = LayoutScene;

TEST_P(LayoutCheck, EveryTextFitsAndNothingOverlaps) {
    const LayoutCase& c = GetParam();
    LanguageGuard language(c.language);
    sizeWindow(c.size);
    QWidget* view = c.view.show(*this);
    ASSERT_TRUE(view) << c.view.name << " did not open";
    processEvents();
    const QString name = QString::fromStdString(caseName(c));
    saveViewSnapshot(*view, QStringLiteral("layout_") + name);
    const QStringList faults = layoutFaults(*view);
    EXPECT_TRUE(faults.isEmpty()) << caseName(c) << ", window " << window().width() << "×"
                                  << window().height() << ":\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, LayoutCheck, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return caseName(info.param); });

} // namespace
} // namespace quarry::testing
