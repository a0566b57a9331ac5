#include "app/views/controls/plain_label.h"

#include "app/views/fonts.h"

#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace quarry {
namespace {

struct LabelSetting {
    const char* name;
    QFont font;
    int margin = 0;
    int indent = -1;
    QFrame::Shape frame = QFrame::NoFrame;
    QMargins contents{};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QSize minimum{0, 0};
};

template <typename Label> void apply(Label& label, const LabelSetting& setting) {
    label.setFont(setting.font);
    label.setMargin(setting.margin);
    label.setIndent(setting.indent);
    label.setFrameShape(setting.frame);
    label.setLineWidth(2);
    label.setContentsMargins(setting.contents);
    label.setAlignment(setting.alignment);
    label.setMinimumSize(setting.minimum);
}

// An eliding label measures itself without shaping its text more than once, and must come to
// the very sizes QLabel comes to, or the window's layout (and its pictures) would move: its
// size hint as QLabel's, its least height as QLabel's, for any text of one line.
TEST(PlainLabelTest, AnElidingLabelAsksForWhatQLabelWouldToThePixel) {
    const LabelSetting settings[] = {
        {"status", uiFont(11)},
        {"monospaced", uiFont(10.5, QFont::Normal, FontDesign::monospaced)},
        {"large and bold", uiFont(22, QFont::Bold)},
        {"margin and indent", uiFont(11), 3, 5},
        {"framed", uiFont(13, QFont::DemiBold), 1, -1, QFrame::Box, QMargins(1, 2, 3, 4)},
        {"right, indented", uiFont(11), 0, 4, QFrame::NoFrame, {}, Qt::AlignRight | Qt::AlignTop},
        {"at least", uiFont(11), 0, -1, QFrame::NoFrame, {}, Qt::AlignLeft, QSize(300, 40)},
    };
    const QString texts[] = {
        QStringLiteral("Scanning 192.168.1.0/24\u2026"),
        QStringLiteral(
            "12 appareils \u00b7 254 adresses \u00b7 4,2 s \u00b7 2 s\u00e9lectionn\u00e9s"),
        QStringLiteral("\u2212 \u2191 \u00c9tat \u00e7\u00e0 g\u00e9r\u00e9"),
        QStringLiteral("nas-\u65e5\u672c\u8a9e-\u0645\u0631\u062d\u0628\u0627 \U0001F5A5"),
        QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"),
        QStringLiteral("tab\there"),
        QStringLiteral("two\nlines"),
        QStringLiteral("one\u2028more"),
        QString(4000, u'W'),
    };
    for (const LabelSetting& setting : settings) {
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(setting.name) + ": " + text.left(40).toStdString());
            QLabel reference;
            reference.setTextFormat(Qt::PlainText);
            reference.setText(text);
            apply(reference, setting);
            PlainLabel label(text, setting.font, Qt::white);
            apply(label, setting);
            label.setElides(true);

            EXPECT_EQ(label.sizeHint(), reference.sizeHint());
            EXPECT_EQ(label.minimumSizeHint().height(), reference.minimumSizeHint().height());
        }
    }
}

} // namespace
} // namespace quarry
