// Pictures of the inspector in its four states and both languages, for a person to look at,
// with a few sampled colours and sizes checked.
#include "inspector_fixture.h"

#include "app/model/window/theme.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/text_button.h"
#include "app/views/inspector/inspector_actions_section.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/theme_color.h"
#include "support/layout_check.h"
#include "support/view_snapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace quarry::testing {
namespace {

class InspectorPictures : public InspectorTest, public ::testing::WithParamInterface<AppLanguage> {
protected:
    InspectorPictures() { Localization::set(GetParam(), *store, false); }

    QString name(const char* state) const {
        return QStringLiteral("inspector-%1-%2")
            .arg(QString::fromLatin1(state),
                 QString::fromUtf8(rawValue(GetParam()).data(), int(rawValue(GetParam()).size())));
    }
    // The pane tall enough to show the whole page, without a scroll bar. The page is measured
    // at the width it is laid out for now: a shown scroll bar takes room from its inset only.
    QImage picture(const char* state) {
        settle();
        int height = 640;
        if (view().content() == InspectorView::Content::details) {
            const InspectorDetailPage& page = *view().detailPage();
            height = page.widget()->heightForWidth(page.viewport()->width());
        }
        // The window also holds a field below the pane.
        window().resize(300, height + window().height() - view().height());
        settle();
        return saveViewSnapshot(view(), name(state));
    }
    static QColor over(QColor background, QColor top) {
        const qreal a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + background.redF() * (1 - a)),
                                float(top.greenF() * a + background.greenF() * (1 - a)),
                                float(top.blueF() * a + background.blueF() * (1 - a)));
    }
    static void expectNear(QColor actual, QColor expected) {
        EXPECT_NEAR(actual.red(), expected.red(), 2) << actual.name().toStdString();
        EXPECT_NEAR(actual.green(), expected.green(), 2) << actual.name().toStdString();
        EXPECT_NEAR(actual.blue(), expected.blue(), 2) << actual.name().toStdString();
    }
};

TEST_P(InspectorPictures, AnAnsweringDeviceWithEverySection) {
    Host printer = richHost("10.0.0.5");
    printer.role = Host::Role::gateway;
    addHosts({printer});
    controller().labels().set("Office printer #paper", listed("10.0.0.5"));
    for (int i = 0; i < 40; ++i) {
        pingAnswers.push_back(i % 13 == 7 ? std::nullopt : std::optional(2.0 + (i % 5) * 0.7));
    }
    view();
    selectOne("10.0.0.5");
    for (int i = 0; i < 200 && model().monitor().samples().size() < 40; ++i) {
        settle();
    }
    const QImage image = picture("device");
    EXPECT_EQ(image.width(), 300);
    EXPECT_GT(image.height(), 900);
    // Nothing pushes the page wider than the pane (it would be cut at the right edge).
    EXPECT_LE(view().detailPage()->widget()->width(), view().detailPage()->viewport()->width());
    const QColor panel = toQColor(Theme::panel);
    expectNear(image.pixelColor(2, 2), panel);
    // The type tile's faint accent square, left of its symbol.
    expectNear(image.pixelColor(19, 39), over(panel, toQColor(Theme::accent, 0.14)));
    EXPECT_EQ(model().monitor().samples().size(), 40u);
}

// A page longer than the pane: the scroll bar takes its room from the right inset, so the
// sections keep the width of a page that does not scroll, and no title is cut.
TEST_P(InspectorPictures, APageThatScrolls) {
    addHosts({richHost("10.0.0.5")});
    view();
    selectOne("10.0.0.5");
    window().resize(300, 480);
    settle();
    InspectorDetailPage& page = *view().detailPage();
    ASSERT_TRUE(page.verticalScrollBar()->isVisible());
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    settle();
    saveViewSnapshot(view(), name("scrolled"));

    const InspectorActionsSection& actions = *page.actionsSection();
    EXPECT_EQ(actions.width(), 300 - 2 * 16);
    const QStringList faults = layoutFaults(view());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    if (GetParam() == AppLanguage::en) {
        // Copy IP, Copy MAC and Remove share a line.
        EXPECT_EQ(actions.removeButton()->y(), actions.copyIPButton()->y());
    }
}

TEST_P(InspectorPictures, ADeviceThatNoLongerAnswers) {
    Host gone = aliveHost("10.0.0.9");
    gone.status = Host::Status::dead;
    // Long outside texts: the title keeps to two lines, a value to three.
    gone.hostname = "storage-array-in-the-basement-cabinet-second-shelf-from-the-top-left.lan";
    gone.serviceTitle = "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3 " + std::string(300, 'x');
    addHosts({gone});
    view();
    selectOne("10.0.0.9");
    const QImage image = picture("dead");
    EXPECT_EQ(image.width(), 300);
    EXPECT_TRUE(pinged.empty());
}

TEST_P(InspectorPictures, SeveralDevices) {
    std::vector<Host> hosts;
    std::set<Uuid> ids;
    for (int i = 1; i <= 14; ++i) {
        hosts.push_back(aliveHost("192.168.1." + std::to_string(i * 7)));
    }
    addHosts(hosts);
    for (const auto& host : controller().hosts().all()) {
        ids.insert(host.id);
    }
    view();
    select(ids);
    const QImage image = picture("batch");
    EXPECT_EQ(image.size(), QSize(300, 640));
    expectNear(image.pixelColor(150, 630), toQColor(Theme::panel));
}

TEST_P(InspectorPictures, NothingSelected) {
    view();
    const QImage image = picture("placeholder");
    EXPECT_EQ(image.size(), QSize(300, 640));
    expectNear(image.pixelColor(5, 320), toQColor(Theme::panel));
}

// A paste cut to the bound: the footnote under the field says so, in the field's language, and
// stays within the pane.
TEST_P(InspectorPictures, APasteCutToTheBound) {
    addHosts({richHost("10.0.0.5")});
    view();
    selectOne("10.0.0.5");
    CommitField& field = *view().detailPage()->labelEditor()->field();
    field.setFocus(Qt::MouseFocusReason);
    QGuiApplication::clipboard()->setText(QString(1'005, u'x'));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(view().detailPage()->labelEditor()->footnote().startsWith(
        GetParam() == AppLanguage::fr ? QStringLiteral("Texte coupé")
                                      : QStringLiteral("Text cut")));
    picture("label-cut");
    const QStringList faults = layoutFaults(view());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, InspectorPictures,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace quarry::testing
