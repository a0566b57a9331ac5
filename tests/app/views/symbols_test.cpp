#include "app/views/symbols.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quarry {
namespace {

QImage drawn(std::string_view name, qreal size = 24) {
    const QSizeF box = symbolBox(size);
    QImage image(box.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSymbol(painter, QRectF(QPointF(0, 0), box), name, size, Qt::white);
    painter.end();
    return image;
}

int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// The Debian font can lag behind the codepoint list it ships: every symbol we name must be a
// glyph of the installed font, or it would draw a box.
TEST(Symbols, EveryNameIsAGlyphOfTheInstalledFont) {
    QFont requested;
    requested.setFamilies({symbolFontFamily()});
    requested.setPixelSize(24);
    const QRawFont font = QRawFont::fromFont(requested);
    ASSERT_TRUE(font.isValid());
    ASSERT_EQ(font.familyName(), QStringLiteral("Material Icons"))
        << "install fonts-material-design-icons-iconfont (scripts/setup.sh)";
    for (auto name : symbolNames()) {
        const auto glyph = symbolGlyph(name);
        ASSERT_TRUE(glyph.has_value());
        EXPECT_TRUE(font.supportsCharacter(glyph->codepoint)) << std::string(name);
        EXPECT_GT(inkedPixels(drawn(name)), 20) << std::string(name);
    }
}

TEST(Symbols, UnknownNameDrawsNothingButKeepsItsBox) {
    EXPECT_FALSE(symbolGlyph("no.such.symbol").has_value());
    EXPECT_FALSE(symbolGlyph("").has_value());
    EXPECT_EQ(inkedPixels(drawn("no.such.symbol")), 0);
    EXPECT_EQ(symbolIcon("no.such.symbol", 12, Qt::white).availableSizes().value(0),
              symbolIcon("wifi", 12, Qt::white).availableSizes().value(0));
}

// The glyph's ink sits in the middle of the box it is given.
TEST(Symbols, InkIsCentred) {
    const QImage image = drawn("circle", 24);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_NEAR(left, image.width() - 1 - right, 1);
    EXPECT_NEAR(top, image.height() - 1 - bottom, 1);
}

double inkCentreX(const QImage& image) {
    double sum = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double alpha = qAlpha(image.pixel(x, y));
            sum += alpha * (x + 0.5);
            weight += alpha;
        }
    }
    return weight > 0 ? sum / weight : -1;
}

TEST(Symbols, LeftSidebarIsTheRightOneMirrored) {
    const QImage right = drawn("sidebar.right");
    const QImage left = drawn("sidebar.left");
    const double width = right.width();
    EXPECT_GT(std::abs(inkCentreX(right) - width / 2), 1.0) << "the glyph is not symmetric";
    EXPECT_NEAR(inkCentreX(left), width - inkCentreX(right), 0.1);
    EXPECT_EQ(inkedPixels(left), inkedPixels(right));
}

} // namespace
} // namespace quarry

#include <QWidget>

#include "app/views/fonts.h"
#include "app/views/theme_color.h"
#include "support/view_snapshot.h"

namespace quarry {
namespace {

// Every symbol with its name, for a person to check the choice of glyphs.
class SymbolSheet : public QWidget {
public:
    SymbolSheet() { setFixedSize(4 * kColumnWidth, rows() * kRowHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(Theme::background));
        painter.setFont(uiFont(11));
        const auto names = symbolNames();
        for (int i = 0; i < int(names.size()); ++i) {
            const QPointF origin((i % 4) * kColumnWidth, (i / 4) * kRowHeight);
            drawSymbol(painter, QRectF(origin + QPointF(4, 4), QSizeF(24, 24)), names[i], 14,
                       toQColor(Theme::text));
            painter.setPen(toQColor(Theme::textDim));
            painter.drawText(QRectF(origin + QPointF(32, 4), QSizeF(kColumnWidth - 34, 24)),
                             Qt::AlignVCenter, QString::fromUtf8(names[i].data(), names[i].size()));
        }
    }

private:
    static constexpr int kColumnWidth = 250;
    static constexpr int kRowHeight = 32;
    static int rows() { return (int(symbolNames().size()) + 3) / 4; }
};

TEST(Symbols, SheetOfEverySymbol) {
    SymbolSheet sheet;
    const QImage image = saveViewSnapshot(sheet, QStringLiteral("symbols"));
    EXPECT_EQ(image.size(), sheet.size());
}

} // namespace
} // namespace quarry
