// The About sheet: status pills, the version badge, the buttons that lead elsewhere, and its
// picture.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/updater/app_version.h"
#include "app/updater/kettle_updater.h"
#include "app/views/controls/plain_button.h"
#include "app/views/sheets/about_sheet.h"
#include "app/views/theme_color.h"
#include "sheet_fixture.h"
#include "support/view_snapshot.h"

namespace quarry::testing {
namespace {

AboutStatus status(bool icmp, std::optional<std::size_t> entries) {
    AboutStatus result;
    result.icmpAvailable = [icmp] { return icmp; };
    result.registryEntries = [entries] { return entries; };
    return result;
}

QStringList pillTexts(const QWidget& sheet) {
    QStringList texts;
    for (const auto* label : sheet.findChildren<QLabel*>(QStringLiteral("pillText"))) {
        texts << label->text();
    }
    return texts;
}

QColor pillColor(const QWidget& sheet, int index) {
    const auto labels = sheet.findChildren<QLabel*>(QStringLiteral("pillText"));
    return labels.at(index)->palette().color(QPalette::WindowText);
}

class AboutSheetTest : public SheetTest {
protected:
    std::vector<std::string> calls;
};

TEST_F(AboutSheetTest, PillsTellWhatWorks) {
    struct Case {
        AppLanguage language;
        bool icmp;
        std::optional<std::size_t> entries;
        QStringList expected;
    };
    const Case cases[] = {
        {AppLanguage::en, true, 38512, {"Native ICMP", "Bonjour stopped", "38k vendors"}},
        {AppLanguage::fr, true, 38512, {"ICMP natif", "Bonjour arrêté", "38 k fabricants"}},
        {AppLanguage::en, false, 999, {"ICMP unavailable", "Bonjour stopped", "0k vendors"}},
        {AppLanguage::en, true, 38999, {"Native ICMP", "Bonjour stopped", "38k vendors"}},
        {AppLanguage::fr,
         false,
         std::nullopt,
         {"ICMP indisponible", "Bonjour arrêté", "registre absent"}},
        {AppLanguage::en,
         true,
         std::nullopt,
         {"Native ICMP", "Bonjour stopped", "registry missing"}},
    };
    for (const auto& c : cases) {
        LanguageGuard guard(c.language);
        AboutSheet sheet(model(), {}, {}, status(c.icmp, c.entries));
        EXPECT_EQ(pillTexts(sheet), c.expected);
        EXPECT_EQ(pillColor(sheet, 0), toQColor(c.icmp ? Theme::alive : Theme::textFaint));
        EXPECT_EQ(pillColor(sheet, 2), toQColor(Theme::accent));
    }
}

TEST_F(AboutSheetTest, BonjourPillFollowsBrowsingWhileOpen) {
    AboutSheet sheet(model(), {}, {}, status(true, 1000));
    auto bonjour = [&sheet] {
        return sheet.bonjourPill()->findChild<QLabel*>(QStringLiteral("pillText"));
    };
    EXPECT_EQ(bonjour()->text(), "Bonjour stopped");
    EXPECT_EQ(bonjour()->palette().color(QPalette::WindowText), toQColor(Theme::textFaint));
    model().mdns().start();
    EXPECT_EQ(bonjour()->text(), "Bonjour listening");
    EXPECT_EQ(bonjour()->palette().color(QPalette::WindowText), toQColor(Theme::bonjour));
    model().mdns().stop();
    EXPECT_EQ(bonjour()->text(), "Bonjour stopped");
}

TEST_F(AboutSheetTest, BadgeCopiesTheVersionAndShowsTheMarkForAWhile) {
    AboutSheet sheet(model(), {}, {}, status(true, 1000));
    const AppVersion& version = AppVersion::current();
    QString label = "v" + QString::fromStdString(version.shortVersion);
    if (version.build) {
        label += " (" + QString::fromStdString(*version.build) + ")";
    }
    EXPECT_EQ(sheet.versionBadge()->text(), label);
    EXPECT_EQ(sheet.versionBadge()->toolTip(), "Copy version");

    sheet.versionBadge()->click();
    ASSERT_EQ(desktop.clipboard->texts.size(), 1u);
    EXPECT_EQ(desktop.clipboard->texts[0], "Quarrymap " + label.mid(1).toStdString())
        << "no v, the build in parentheses";
    EXPECT_EQ(sheet.versionBadge()->text(), "copied");
    timers->advance(std::chrono::milliseconds(AboutSheet::copiedMarkMs - 1));
    EXPECT_EQ(sheet.versionBadge()->text(), "copied");
    // A second click while the mark shows: the first click's time still ends it.
    sheet.versionBadge()->click();
    timers->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(sheet.versionBadge()->text(), label);
}

TEST_F(AboutSheetTest, GuideAndOkClose_GuideThenOpensTheGuide) {
    AboutSheet sheet(
        model(), [this] { calls.push_back("help"); }, [this] { calls.push_back("close"); },
        status(true, 1000));
    sheet.show();
    sheet.guideButton()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "help"}));
    calls.clear();
    QTest::keyClick(&sheet, Qt::Key_Return);
    sheet.findChild<QPushButton*>()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "close"}));
}

TEST_F(AboutSheetTest, UpdateButtonOpensTheUpdaterWithACheck) {
    AboutSheet sheet(
        model(), {}, [this] { calls.push_back("close"); }, status(true, 1000));
    EXPECT_EQ(sheet.updateButton()->text(), "Check for Updates…");
    EXPECT_EQ(sheet.updateButton()->colour(), toQColor(Theme::textDim));
    sheet.updateButton()->click();
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    EXPECT_FALSE(model().presentation().isPresented(Presentation::updater)) << "on the next turn";
    settle();
    EXPECT_TRUE(model().presentation().isPresented(Presentation::updater));
    EXPECT_EQ(model().updater().state().kind(), UpdaterState::Kind::checking);
}

class AboutSheetPicture : public SheetTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(AboutSheetPicture, LooksRight) {
    LanguageGuard guard(GetParam());
    AboutSheet sheet(model(), {}, {}, status(true, 38512));
    const char* suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    const QImage image = saveViewSnapshot(sheet, QStringLiteral("sheet-about-%1").arg(suffix));
    EXPECT_EQ(image.width(), 640);
    EXPECT_LE(image.height(), 470) << "fits the snapshot's 640 × 470";
    EXPECT_EQ(image.pixelColor(4, 4), toQColor(Theme::panel));
    // The emblem's gradient: lighter at the top than at the bottom.
    const QColor top = image.pixelColor(22 + 36, 22 + 3);
    const QColor bottom = image.pixelColor(22 + 36, 22 + 68);
    EXPECT_GT(top.lightness(), bottom.lightness());
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutSheetPicture,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en));

} // namespace
} // namespace quarry::testing
