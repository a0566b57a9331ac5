// The inspector pane on the real widgets: what it shows for the selection, the live ping's
// life, the name editor, and its buttons reaching the model.
#include "inspector_fixture.h"

#include "app/model/device/host_presenter.h"
#include "app/model/device/ping_monitor.h"
#include "app/model/labels/host_labels.h"
#include "app/views/controls/action_chip.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/text_button.h"
#include "app/views/host_operation.h"
#include "app/views/inspector/fading_badge.h"
#include "app/views/inspector/inspector_action_button.h"
#include "app/views/inspector/inspector_actions_section.h"
#include "app/views/inspector/inspector_batch_view.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_header.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/inspector_ports_section.h"
#include "app/views/inspector/inspector_services_section.h"
#include "app/views/inspector/inspector_text.h"
#include "app/views/theme_color.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

namespace quarry::testing {
namespace {

using Content = InspectorView::Content;

constexpr auto kA = "10.0.0.5";
constexpr auto kB = "10.0.0.6";
constexpr auto kC = "10.0.0.7";

Host withMAC(Host host, const std::string& mac) {
    host.mac = mac;
    return host;
}

Host dead(Host host) {
    host.status = Host::Status::dead;
    return host;
}

class InspectorPane : public InspectorTest {
protected:
    InspectorDetailPage& page() { return *view().detailPage(); }
    InspectorLabelEditor& editor() { return *page().labelEditor(); }
    CommitField& field() { return *editor().field(); }
    InspectorActionsSection& actions() { return *page().actionsSection(); }
    InspectorBatchView& batch() { return *view().batchView(); }
    const std::optional<std::string>& tracked() { return model().monitor().trackedIP(); }

    void typeName(const QString& text) {
        field().setFocus(Qt::MouseFocusReason);
        settle();
        field().selectAll();
        QTest::keyClicks(&field(), text);
    }
    void pressReturn() {
        QTest::keyClick(&field(), Qt::Key_Return);
        settle();
    }
    InspectorActionButton& gridButton(HostActions::Connection connection) {
        return *actions().gridButtons()[static_cast<std::size_t>(connection)];
    }
    InspectorActionButton& wakeButton() { return *actions().gridButtons()[10]; }
    InspectorActionButton& refreshButton() { return *actions().gridButtons()[11]; }
    QList<ActionChip*> chips(QWidget* section, const char* name) {
        return section->findChildren<ActionChip*>(QString::fromLatin1(name));
    }
};

TEST_F(InspectorPane, ShowsThePageForOneDeviceTheBatchViewForSeveralElseThePlaceholder) {
    addHosts({aliveHost(kA), aliveHost(kB)});
    EXPECT_EQ(view().content(), Content::placeholder);
    selectOne(kA);
    EXPECT_EQ(view().content(), Content::details);
    EXPECT_EQ(page().host()->ip, kA);
    select({listed(kA).id, listed(kB).id});
    EXPECT_EQ(view().content(), Content::batch);
    select({});
    EXPECT_EQ(view().content(), Content::placeholder);
    // One selected identifier whose host has left the list.
    select({Uuid::random()});
    EXPECT_EQ(view().content(), Content::placeholder);
}

TEST_F(InspectorPane, LivePingFollowsTheShownPageOfAnAnsweringDevice) {
    addHosts({aliveHost(kA), aliveHost(kB), dead(aliveHost(kC))});
    view();
    selectOne(kA);
    EXPECT_EQ(tracked(), kA);
    selectOne(kB);
    EXPECT_EQ(tracked(), kB);
    // A device that no longer answers is not pinged, and the previous one is let go.
    selectOne(kC);
    EXPECT_EQ(tracked(), std::nullopt);
    selectOne(kA);
    select({listed(kA).id, listed(kB).id});
    EXPECT_EQ(tracked(), std::nullopt);
    selectOne(kB);
    EXPECT_EQ(tracked(), kB);

    view().hide();
    EXPECT_EQ(tracked(), std::nullopt);
    view().show();
    EXPECT_EQ(tracked(), kB);
    destroyView();
    EXPECT_EQ(tracked(), std::nullopt);
    EXPECT_EQ(pinged, (std::vector<std::string>{kA, kB, kA, kB, kB}));
}

TEST_F(InspectorPane, NoPingWhileThePaneIsHidden) {
    addHosts({aliveHost(kA)});
    view().hide();
    selectOne(kA);
    EXPECT_EQ(tracked(), std::nullopt);
    view().show();
    EXPECT_EQ(tracked(), kA);
}

TEST_F(InspectorPane, ReturnStoresTheTrimmedNameShowsTheBadgeAndLeavesTheField) {
    addHosts({withMAC(aliveHost(kA), "aa:bb:cc:dd:ee:01")});
    selectOne(kA);
    typeName("  Attic NAS  ");
    pressReturn();
    EXPECT_EQ(labelOf(kA), "Attic NAS");
    EXPECT_FALSE(field().hasFocus());
    EXPECT_EQ(field().text(), "  Attic NAS  ");
    EXPECT_TRUE(editor().isSavedBadgeShown());
    auto* badge = editor().findChild<FadingBadge*>("savedBadge");
    // The fade in ends fully opaque; under load its frames only come later.
    EXPECT_TRUE(QTest::qWaitFor([badge] { return badge->opacity() == 1.0; }, 10000))
        << badge->opacity();
    timers->advance(std::chrono::milliseconds(1399));
    EXPECT_TRUE(editor().isSavedBadgeShown());
    timers->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(editor().isSavedBadgeShown());
    EXPECT_TRUE(QTest::qWaitFor([badge] { return badge->opacity() == 0.0; }, 10000))
        << badge->opacity();
}

// A name changes the title alone: the sections stay (and keep the keys), and the title takes
// the lines its new text needs, and gives them back.
TEST_F(InspectorPane, ANameRetitlesThePageInPlace) {
    addHosts({richHost(kA)});
    selectOne(kA);
    const QWidget* actionsBefore = page().actionsSection();
    const QWidget* headerBefore = page().header();
    LineLimitedLabel& title = *page().header()->titleLabel();
    const int oneLine = title.height();

    const QString longName = QStringLiteral("Printer on the second floor beside the kitchen");
    typeName(longName);
    pressReturn();
    EXPECT_EQ(title.fullText(), longName);
    EXPECT_TRUE(QTest::qWaitFor([&] { return title.height() > oneLine; }, 5000)) << title.height();
    EXPECT_EQ(page().actionsSection(), actionsBefore);
    EXPECT_EQ(page().header(), headerBefore);

    model().setLabel(std::nullopt, listed(kA));
    settle();
    EXPECT_EQ(title.fullText(), "laser-printer");
    EXPECT_TRUE(QTest::qWaitFor([&] { return title.height() == oneLine; }, 5000)) << title.height();
}

TEST_F(InspectorPane, TheBadgeEnds1400msAfterTheFirstOfTwoCommits) {
    addHosts({aliveHost(kA)});
    selectOne(kA);
    typeName("One");
    pressReturn();
    timers->advance(std::chrono::milliseconds(1000));
    typeName("Two");
    pressReturn();
    EXPECT_EQ(labelOf(kA), "Two");
    timers->advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(editor().isSavedBadgeShown());
}

TEST_F(InspectorPane, AnUnchangedOrBlankNameStoresNothing) {
    addHosts({aliveHost(kA), aliveHost(kB)});
    controller().labels().set("Kept", listed(kB));
    selectOne(kA);
    typeName("   ");
    pressReturn();
    EXPECT_EQ(labelOf(kA), std::nullopt);
    EXPECT_FALSE(editor().isSavedBadgeShown());

    selectOne(kB);
    EXPECT_EQ(field().text(), "Kept");
    field().setFocus(Qt::MouseFocusReason);
    pressReturn();
    EXPECT_EQ(labelOf(kB), "Kept");
    EXPECT_FALSE(editor().isSavedBadgeShown());
}

TEST_F(InspectorPane, EmptyingTheFieldAndLeavingItRemovesTheName) {
    addHosts({aliveHost(kA)});
    controller().labels().set("Old", listed(kA));
    selectOne(kA);
    typeName("");
    QTest::keyClick(&field(), Qt::Key_Backspace);
    focusElsewhere();
    EXPECT_EQ(labelOf(kA), std::nullopt);
    EXPECT_TRUE(editor().isSavedBadgeShown());
}

TEST_F(InspectorPane, ANameIsStoredForTheDeviceItWasTypedForAfterTheSelectionMoves) {
    addHosts({aliveHost(kA), aliveHost(kB), aliveHost(kC)});
    controller().labels().set("Hall camera", listed(kB));
    selectOne(kA);
    typeName("Printer");
    // Another device is inspected while the field still has the focus: the text stays.
    selectOne(kB);
    EXPECT_EQ(field().text(), "Printer");
    focusElsewhere();
    EXPECT_EQ(labelOf(kA), "Printer");
    EXPECT_EQ(labelOf(kB), "Hall camera");
    // The field then shows the name of the device now inspected.
    EXPECT_EQ(field().text(), "Hall camera");

    // The same with Return.
    typeName("Garage");
    selectOne(kC);
    pressReturn();
    EXPECT_EQ(labelOf(kB), "Garage");
    EXPECT_EQ(labelOf(kC), std::nullopt);
    EXPECT_EQ(field().text(), "");
}

TEST_F(InspectorPane, FootnoteAndFieldFollowAMACThatArrivesDuringAScan) {
    Host camera = aliveHost(kA);
    controller().labels().set("Porch camera", withMAC(camera, "aa:bb:cc:dd:ee:07"));
    addHosts({camera}, /*keepRunning=*/true);
    selectOne(kA);
    EXPECT_EQ(editor().footnote(), "Saved for IP address (MAC unavailable)");
    EXPECT_EQ(field().text(), "");

    scan.push(HostEvent{withMAC(camera, "aa:bb:cc:dd:ee:07")});
    settle();
    EXPECT_EQ(editor().footnote(), "Saved for MAC address aa:bb:cc:dd:ee:07");
    EXPECT_EQ(field().text(), "Porch camera");
}

// The field takes no more than a saved scan may bring back: a longer pasted name is cut at the
// bound, typing past it adds nothing, and the name stored is the one a reopened scan takes.
TEST_F(InspectorPane, TheNameFieldHoldsNoMoreThanASavedScanBringsBack) {
    addHosts({aliveHost(kA)});
    selectOne(kA);
    typeName("");
    field().insert(QString(1'200, u'n'));
    QTest::keyClicks(&field(), "more");
    EXPECT_EQ(field().text().size(), static_cast<qsizetype>(HostLabels::maxLabelCharacters));
    pressReturn();
    EXPECT_EQ(labelOf(kA), std::string(HostLabels::maxLabelCharacters, 'n'));
}

// A request (the list's Return, Name Device…) reaches the field wherever the page is scrolled.
TEST_F(InspectorPane, ALabelFocusRequestPutsTheCursorInTheFieldInView) {
    addHosts({richHost(kA)});
    selectOne(kA);
    window().resize(300, 320);
    settle();
    QScrollBar* bar = page().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page must be taller than the pane";
    bar->setValue(bar->maximum());
    settle();
    focusElsewhere();
    model().presentation().requestLabelFocus();
    settle();
    EXPECT_TRUE(field().hasFocus());
    const QRect inViewport(field().mapTo(page().viewport(), QPoint(0, 0)), field().size());
    EXPECT_TRUE(page().viewport()->rect().contains(inViewport))
        << inViewport.top() << " in a viewport " << page().viewport()->height() << " high";
}

// The field shows a long name from its start, as it does when the name is first shown.
TEST_F(InspectorPane, ALongNameShowsItsStartWhenItsDeviceIsSelectedAgain) {
    addHosts({aliveHost(kA), aliveHost(kB)});
    const QString name = QStringLiteral("Basement rack ") + QString(200, QLatin1Char('x'));
    controller().labels().set(name.toStdString(), listed(kA));
    for (const auto* ip : {kA, kB, kA}) {
        selectOne(ip);
        settle();
    }
    EXPECT_EQ(field().text(), name);
    EXPECT_EQ(field().cursorPosition(), 0) << "the field scrolls to its cursor";
}

TEST_F(InspectorPane, ActionButtonsReachTheModel) {
    addHosts({InspectorTest::richHost(kA), aliveHost(kB)});
    selectOne(kA);
    EXPECT_TRUE(gridButton(HostActions::Connection::http).isHighlighted());
    EXPECT_FALSE(gridButton(HostActions::Connection::vnc).isHighlighted());
    QTest::mouseClick(&gridButton(HostActions::Connection::http), Qt::LeftButton);
    EXPECT_EQ(desktop.opener->opened, (std::vector<std::string>{"http://10.0.0.5"}));

    QTest::mouseClick(actions().copyIPButton(), Qt::LeftButton);
    QTest::mouseClick(actions().copyMACButton(), Qt::LeftButton);
    EXPECT_EQ(desktop.clipboard->texts, (std::vector<std::string>{kA, "3c:2a:f4:10:22:9e"}));
    EXPECT_EQ(model().status().statusFlash(), "MAC address copied");

    QTest::mouseClick(&wakeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(hostOperations.wakeCalls,
              (std::vector<std::vector<std::string>>{{"3c:2a:f4:10:22:9e"}}));

    // Refresh re-probes the device.
    QTest::mouseClick(&refreshButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().hosts().selectedIds(), std::set<Uuid>{listed(kA).id});
    EXPECT_TRUE(hostOperations.refreshes.contains(kA));
}

// The page's buttons from the keyboard: Tab from the name field reaches each in the page's
// order, marked while it holds the focus; the arrows move across the actions; Space or Return
// presses. A page made again while a button holds the focus keeps it on that button.
TEST_F(InspectorPane, TabReachesEveryButtonAndTheArrowsWalkTheActions) {
    addHosts({InspectorTest::richHost(kA), aliveHost(kB)});
    selectOne(kA);
    const auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
    };
    const auto holdsTheMarkedFocus = [](QWidget* widget) {
        return widget && widget->hasFocus() && FocusRing::shownFor(widget);
    };

    std::vector<QWidget*> stops{page().portsSection()->scanButton()};
    stops.insert(stops.end(), actions().gridButtons().begin(), actions().gridButtons().end());
    stops.insert(stops.end(),
                 {actions().copyIPButton(), actions().copyMACButton(), actions().removeButton()});
    field().setFocus(Qt::TabFocusReason);
    for (QWidget* stop : stops) {
        press(Qt::Key_Tab);
        EXPECT_TRUE(holdsTheMarkedFocus(stop))
            << QApplication::focusWidget()->metaObject()->className() << " instead of "
            << static_cast<QAbstractButton*>(stop)->text().toStdString();
    }
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "elsewhere");

    using C = HostActions::Connection;
    gridButton(C::http).setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_TRUE(holdsTheMarkedFocus(&gridButton(C::ssh)));
    press(Qt::Key_Right);
    EXPECT_TRUE(holdsTheMarkedFocus(&gridButton(C::sftp)));
    press(Qt::Key_Right);
    EXPECT_TRUE(holdsTheMarkedFocus(&gridButton(C::sftp))) << "the row's end";
    press(Qt::Key_Up);
    EXPECT_TRUE(holdsTheMarkedFocus(&gridButton(C::https)));
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Down);
    }
    EXPECT_TRUE(holdsTheMarkedFocus(&refreshButton()));
    press(Qt::Key_Left);
    EXPECT_TRUE(holdsTheMarkedFocus(&wakeButton()));
    press(Qt::Key_Down);
    EXPECT_TRUE(holdsTheMarkedFocus(actions().copyIPButton()));

    press(Qt::Key_Return);
    EXPECT_EQ(desktop.clipboard->texts, std::vector<std::string>{kA});
    press(Qt::Key_Right);
    EXPECT_TRUE(holdsTheMarkedFocus(actions().copyMACButton()));
    press(Qt::Key_Space);
    EXPECT_EQ(desktop.clipboard->texts, (std::vector<std::string>{kA, "3c:2a:f4:10:22:9e"}));

    // Another language makes the page again.
    TextButton* before = actions().copyMACButton();
    model().setLanguage(AppLanguage::fr);
    settle();
    ASSERT_NE(actions().copyMACButton(), before);
    EXPECT_TRUE(holdsTheMarkedFocus(actions().copyMACButton()));
    EXPECT_EQ(desktop.opener->opened, std::vector<std::string>{});
}

TEST_F(InspectorPane, TabReachesEveryBatchButton) {
    addHosts({withMAC(aliveHost(kA), "aa:bb:cc:dd:ee:01"), aliveHost(kB)});
    select({listed(kA).id, listed(kB).id});
    batch().button(HostOperation::scanPorts)->setFocus(Qt::TabFocusReason);
    settle();
    for (const auto operation :
         {HostOperation::scanPorts, HostOperation::refresh, HostOperation::wakeOnLAN,
          HostOperation::copyAddresses, HostOperation::remove}) {
        EXPECT_EQ(QApplication::focusWidget(), batch().button(operation));
        EXPECT_TRUE(FocusRing::shownFor(batch().button(operation)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    batch().button(HostOperation::copyAddresses)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(desktop.clipboard->texts, std::vector<std::string>{"10.0.0.5\n10.0.0.6"});
}

TEST_F(InspectorPane, RemoveDropsTheDeviceQuietly) {
    addHosts({aliveHost(kA), aliveHost(kB)});
    selectOne(kA);
    QTest::mouseClick(actions().removeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(controller().hosts().byAddress(kA).has_value());
    EXPECT_EQ(view().content(), Content::placeholder);
    EXPECT_EQ(model().status().statusFlash(), std::nullopt);
}

TEST_F(InspectorPane, WithoutAMACThereIsNoCopyMACAndNoWakeOnLAN) {
    addHosts({aliveHost(kA)});
    selectOne(kA);
    EXPECT_EQ(actions().copyMACButton(), nullptr);
    EXPECT_FALSE(wakeButton().isEnabled());
    EXPECT_EQ(wakeButton().contentColour(), toQColor(Theme::textFaint));
}

TEST_F(InspectorPane, ButtonsThatNeedAQuietNetworkAreOffWhileAScanRuns) {
    addHosts({InspectorTest::richHost(kA), aliveHost(kB)}, /*keepRunning=*/true);
    selectOne(kA);
    EXPECT_FALSE(refreshButton().isEnabled());
    EXPECT_FALSE(page().portsSection()->scanButton()->isEnabled());
    EXPECT_TRUE(wakeButton().isEnabled());
    EXPECT_TRUE(gridButton(HostActions::Connection::ssh).isEnabled());

    select({listed(kA).id, listed(kB).id});
    EXPECT_FALSE(batch().button(HostOperation::scanPorts)->isEnabled());
    EXPECT_FALSE(batch().button(HostOperation::refresh)->isEnabled());
    EXPECT_TRUE(batch().button(HostOperation::wakeOnLAN)->isEnabled());
    EXPECT_TRUE(batch().button(HostOperation::copyAddresses)->isEnabled());
    EXPECT_TRUE(batch().button(HostOperation::remove)->isEnabled());

    scan.finish();
    settle();
    EXPECT_TRUE(batch().button(HostOperation::refresh)->isEnabled());
    selectOne(kA);
    EXPECT_TRUE(refreshButton().isEnabled());
    EXPECT_TRUE(page().portsSection()->scanButton()->isEnabled());
}

TEST_F(InspectorPane, BatchViewActsOnTheSelectionInListOrder) {
    addHosts({withMAC(aliveHost(kA), "aa:bb:cc:dd:ee:01"), aliveHost(kB), aliveHost(kC)});
    select({listed(kC).id, listed(kB).id});
    EXPECT_EQ(batch().countLabel()->text(), "2 selected devices");
    EXPECT_EQ(batch().addressLabel()->fullText(), "10.0.0.6, 10.0.0.7");
    EXPECT_FALSE(batch().button(HostOperation::wakeOnLAN)->isEnabled());

    select({listed(kA).id, listed(kB).id});
    EXPECT_TRUE(batch().button(HostOperation::wakeOnLAN)->isEnabled());
    QTest::mouseClick(batch().button(HostOperation::wakeOnLAN), Qt::LeftButton);
    settle();
    EXPECT_EQ(hostOperations.wakeCalls,
              (std::vector<std::vector<std::string>>{{"aa:bb:cc:dd:ee:01"}}));
    QTest::mouseClick(batch().button(HostOperation::copyAddresses), Qt::LeftButton);
    EXPECT_EQ(desktop.clipboard->texts, (std::vector<std::string>{"10.0.0.5\n10.0.0.6"}));
    QTest::mouseClick(batch().button(HostOperation::scanPorts), Qt::LeftButton);
    EXPECT_TRUE(model().presentation().isPresented(Presentation::portScan));
    EXPECT_EQ(
        model().inputs().portScanTargets(),
        SelectedPositions(controller().hosts().positionsOfIds({listed(kA).id, listed(kB).id})));

    QTest::mouseClick(batch().button(HostOperation::remove), Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().hosts().all().size(), 1u);
    EXPECT_EQ(model().status().statusFlash(), "2 devices removed from the list");
    EXPECT_EQ(view().content(), Content::placeholder);
}

TEST_F(InspectorPane, PortChipsOpenTheirConnectionAndTheScanButtonOpensTheSheet) {
    Host host = aliveHost(kA);
    host.openPorts = {22, 8080, 47123};
    addHosts({host, aliveHost(kB)});
    selectOne(kA);
    const auto ports = chips(page().portsSection(), "portChip");
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0]->text(), "22 ssh");
    EXPECT_EQ(ports[1]->toolTip(), "Open HTTP");
    EXPECT_FALSE(ports[2]->hasAction());
    EXPECT_EQ(ports[2]->text(), "47123");
    EXPECT_EQ(ports[2]->toolTip(), "Port 47123: no known action");
    QTest::mouseClick(ports[1], Qt::LeftButton);
    EXPECT_EQ(desktop.opener->opened, (std::vector<std::string>{"http://10.0.0.5:8080"}));

    EXPECT_EQ(page().portsSection()->scanButton()->toolTip(), "Scan ports on this device (Ctrl+P)");
    QTest::mouseClick(page().portsSection()->scanButton(), Qt::LeftButton);
    EXPECT_EQ(model().inputs().portScanTargets(),
              SelectedPositions(controller().hosts().positionsOfIds({listed(kA).id})));
}

TEST_F(InspectorPane, WithoutKnownPortsTheSectionSaysWhetherAPortScanRuns) {
    addHosts({aliveHost(kA), aliveHost(kB)});
    selectOne(kA);
    const auto text = [this] {
        return page().portsSection()->findChild<LineLimitedLabel*>("portsEmptyText")->fullText();
    };
    EXPECT_EQ(text(), "No known open ports. Run a port scan or use the Deep profile.");
    // A port scan of another device: this one shows the scan too.
    controller().runPortScan({22}, false, std::set<Uuid>{listed(kB).id});
    settle();
    EXPECT_EQ(text(), "Scanning…");
}

TEST_F(InspectorPane, BonjourChipsComeFromResolvedServicesElseFromTheNames) {
    Host host = aliveHost(kA);
    host.services = {"HTTP", "NFS"};
    addHosts({host});
    selectOne(kA);
    auto named = chips(page().servicesSection(), "serviceChip");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->toolTip(), "Open HTTP");
    EXPECT_FALSE(named[1]->hasAction());
    EXPECT_EQ(named[1]->toolTip(), named[1]->text());
    QTest::mouseClick(named[0], Qt::LeftButton);
    EXPECT_EQ(desktop.opener->opened, (std::vector<std::string>{"http://10.0.0.5"}));

    model().mdns().start();
    settle();
    instantBonjour.announce(
        {{"_http._tcp", "Office printer", kA, 8080}, {"_nfs._tcp", "Office printer", kA, 2049}});
    settle();
    const auto resolved = chips(page().servicesSection(), "serviceChip");
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[0]->text(), "HTTP · Office printer");
    EXPECT_EQ(resolved[0]->toolTip(), "Open HTTP on port 8080");
    EXPECT_EQ(resolved[1]->toolTip(), "_nfs._tcp");
    EXPECT_FALSE(resolved[1]->hasAction());
    QTest::mouseClick(resolved[0], Qt::LeftButton);
    EXPECT_EQ(desktop.opener->opened.back(), "http://10.0.0.5:8080");
    model().mdns().stop();
}

TEST_F(InspectorPane, FollowsTheLanguage) {
    addHosts({InspectorTest::richHost(kA)});
    selectOne(kA);
    model().setLanguage(AppLanguage::fr);
    settle();
    EXPECT_EQ(actions().copyIPButton()->title(), "Copier l'IP");
    EXPECT_EQ(editor().footnote(), "Mémorisé pour l'adresse MAC 3c:2a:f4:10:22:9e");
}

} // namespace
} // namespace quarry::testing

namespace quarry::testing {
namespace {

TEST_F(InspectorPane, OutsideTextIsShownAsWritten) {
    Host host = aliveHost(kA);
    host.hostname = "<img src=\"file:///etc/passwd\">.lan";
    host.services = {"<b>Files</b>"};
    addHosts({host});
    selectOne(kA);
    const auto* title = page().findChild<LineLimitedLabel*>("inspectorTitle");
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->fullText(), "<img src=\"file:///etc/passwd\">");
    const auto services = chips(page().servicesSection(), "serviceChip");
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0]->toolTip(), Qt::convertFromPlainText("<b>Files</b>"));
}

TEST_F(InspectorPane, KeepsAndLaysOutOnlyWhatItShowsOfLongTexts) {
    Host normal = richHost(kA);
    normal.role = Host::Role::gateway;
    Host longer = richHost(kB);
    // A keyword past what is shown that the estimate still reads.
    longer.hostname = std::string(kShownCharacters + 100, 'h') + "-printer";
    const std::string huge(100 * kShownCharacters, 'x');
    longer.vendor = longer.model = longer.serviceTitle = longer.bonjourName = huge;
    addHosts({normal, longer});

    selectOne(kA);
    ASSERT_TRUE(page().host());
    EXPECT_EQ(*page().host(), listed(kA));

    selectOne(kB);
    ASSERT_TRUE(page().host());
    const Host& shown = *page().host();
    EXPECT_EQ(shown.hostname, shownText(*longer.hostname).toStdString());
    for (const auto& text : {shown.vendor, shown.model, shown.serviceTitle, shown.bonjourName}) {
        EXPECT_EQ(text, shownText(huge).toStdString());
    }
    EXPECT_EQ(shown.mac, longer.mac);
    EXPECT_EQ(shown.services, longer.services);
    for (const auto* value : page().findChildren<LineLimitedLabel*>("infoValue")) {
        EXPECT_LE(value->fullText().size(), 2 * kShownCharacters + 5) << value->fullText().size();
    }
    QStringList reasons;
    for (const auto* row : page().findChildren<QWidget*>("reasonRow")) {
        reasons << row->findChild<LineLimitedLabel*>()->fullText();
    }
    QStringList estimated;
    for (const auto& reason : HostPresenter::estimate(listed(kB)).shownReasons()) {
        estimated << shownText(reason);
    }
    EXPECT_EQ(reasons, estimated);
}

TEST_F(InspectorPane, TheBatchViewFollowsDevicesThatChangeDuringAScan) {
    addHosts({aliveHost(kA), aliveHost(kB)}, /*keepRunning=*/true);
    select({listed(kA).id, listed(kB).id});
    EXPECT_FALSE(batch().button(HostOperation::wakeOnLAN)->isEnabled());
    scan.push(HostEvent{withMAC(aliveHost(kB), "aa:bb:cc:dd:ee:02")});
    settle();
    EXPECT_TRUE(batch().button(HostOperation::wakeOnLAN)->isEnabled());
}

} // namespace
} // namespace quarry::testing
