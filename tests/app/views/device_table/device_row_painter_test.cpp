// The chips a row paints: at any width of their cell each is drawn whole, shortened to end in
// "…", or not at all; never cut by the cell's edge. The name gives way to no chip.
#include <gtest/gtest.h>

#include <QPainter>

#include "app/views/device_table/device_row_painter.h"
#include "support/drawn_text.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

using Kind = DeviceRowPainter::Hotspot::Kind;

constexpr QChar kEllipsis(0x2026);
constexpr double kCellX = 40;

DeviceRow richRow() {
    DeviceRow row;
    row.host.ip = "192.168.1.12";
    row.host.status = Host::Status::alive;
    row.host.role = Host::Role::thisMac;
    row.host.services = {"AirPlay", "Screen Sharing", "SMB", "SSH"};
    row.host.openPorts = {22, 445, 5900, 8080};
    row.title = "Booth Mac Studio";
    row.change = HostChange::newHost();
    return row;
}

// One cell of `column` whose content is `width` points wide, in a row that ends after it.
std::vector<DeviceCellFrame> oneCell(DeviceColumn column, double width) {
    return {{column, kCellX - kCellPadding, width + 2 * kCellPadding, kCellX, width}};
}

QRectF rowRect(double cellWidth) {
    return {0, 0, kCellX + cellWidth + 40, DeviceRowPainter::kRowHeight};
}

TEST(DeviceRowPainter, ChipsAreWholeShortenedWithAnEllipsisOrLeftOut) {
    LanguageGuard english(AppLanguage::en);
    const DeviceRow row = richRow();
    for (const DeviceColumn column : {DeviceColumn::services, DeviceColumn::name}) {
        for (double width = 4; width <= 420; width += 3) {
            const auto frames = oneCell(column, width);
            const QRectF rect = rowRect(width);
            const auto texts = drawnTexts(rect.size().toSize(), [&](QPainter& painter) {
                DeviceRowPainter::paint(painter, row, frames, rect);
            });
            bool shortened = false;
            for (const DrawnText& drawn : texts) {
                const std::string what =
                    drawn.text.toStdString() + " in " + std::to_string(int(width)) + " points";
                EXPECT_GE(drawn.box.left(), kCellX - 0.5) << what;
                EXPECT_LE(drawn.box.right(), kCellX + width + 0.5) << what;
                shortened = shortened || drawn.text.endsWith(kEllipsis);
            }
            for (const auto& spot : DeviceRowPainter::hotspots(row, frames, rect)) {
                if (spot.kind == Kind::serviceChip || spot.kind == Kind::portChip) {
                    EXPECT_LE(spot.rect.right(), kCellX + width + 0.5) << int(width) << " points";
                }
            }
            if (column == DeviceColumn::services && width == 100) {
                // "AirPlay" fits, "Screen Sharing" does not: it is shortened.
                EXPECT_TRUE(shortened);
            }
        }
    }
}

// Where the name cell is narrow (68 points in the smallest window), the role chip is shortened
// or left out before the name is: the name keeps its first word whenever a chip shows.
TEST(DeviceRowPainter, TheRoleChipGivesWayToTheName) {
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::fr}) {
        LanguageGuard guard(language);
        for (const Host::Role role : {Host::Role::thisMac, Host::Role::gateway}) {
            DeviceRow row = richRow();
            row.host.role = role;
            const QString chipWord = QString::fromStdString(label(role));
            for (double width = 40; width <= 420; width += 2) {
                const auto frames = oneCell(DeviceColumn::name, width);
                const QRectF rect = rowRect(width);
                QString title;
                QString chip;
                for (const DrawnText& drawn :
                     drawnTexts(rect.size().toSize(), [&](QPainter& painter) {
                         DeviceRowPainter::paint(painter, row, frames, rect);
                     })) {
                    const QString letters =
                        drawn.text.endsWith(kEllipsis) ? drawn.text.chopped(1) : drawn.text;
                    if (!letters.isEmpty() && QString("Booth Mac Studio").startsWith(letters)) {
                        title = drawn.text;
                    } else if (!letters.isEmpty() && chipWord.startsWith(letters)) {
                        chip = drawn.text;
                    }
                }
                const std::string what =
                    chipWord.toStdString() + " in " + std::to_string(int(width)) + " points";
                if (width >= 68) {
                    EXPECT_TRUE(title.startsWith(QStringLiteral("Booth"))) << what;
                }
                if (!chip.isEmpty()) {
                    EXPECT_TRUE(title.startsWith(QStringLiteral("Booth"))) << what;
                }
                if (width >= 300) {
                    EXPECT_EQ(chip, chipWord) << what;
                }
            }
        }
    }
}

} // namespace
} // namespace quarry
