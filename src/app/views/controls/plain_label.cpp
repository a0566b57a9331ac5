#include "app/views/controls/plain_label.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quarry {

PlainLabel::PlainLabel(const QString& text, const QFont& font, const QColor& colour,
                       QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setColour(colour);
    setText(text);
}

void PlainLabel::setColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
}

QColor PlainLabel::colour() const {
    return palette().color(QPalette::WindowText);
}

void PlainLabel::setElides(bool elides) {
    m_elides = elides;
    updateGeometry();
    update();
}

QRect PlainLabel::textRoom() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

// What QLabel's own measure does for a label of plain text on one line, with no picture and no
// mnemonic; anything else is left to QLabel.
bool PlainLabel::measuresItself() const {
    constexpr Qt::TextInteractionFlags kEditing =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return m_elides && !text().isEmpty() && !wordWrap() && !buddy() &&
           !(textInteractionFlags() & kEditing);
}

// QLabel lays text out with its alignment but never centred (centring would round), and with
// tabs expanded.
int PlainLabel::textFlags() const {
    const Qt::LayoutDirection direction =
        text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
    return int(align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
}

// The room QLabel adds around a text's box: its margin on every side, its indent on the side it
// is aligned to (by default, with a frame, the width of an "x"), then the contents margins,
// which hold the frame.
QSize PlainLabel::aroundText() const {
    int across = 2 * margin();
    int down = 2 * margin();
    int indentation = indent();
    if (indentation < 0 && frameWidth() > 0) {
        indentation = fontMetrics().horizontalAdvance(u'x') - 2 * margin();
    }
    if (indentation > 0) {
        const int flags = textFlags();
        if (flags & (Qt::AlignLeft | Qt::AlignRight)) {
            across += indentation;
        }
        if (flags & (Qt::AlignTop | Qt::AlignBottom)) {
            down += indentation;
        }
    }
    const QMargins around = contentsMargins();
    return QSize(across + around.left() + around.right(), down + around.top() + around.bottom());
}

QSize PlainLabel::sizeHint() const {
    if (!measuresItself()) {
        return QLabel::sizeHint();
    }
    ensurePolished();
    // The box QLabel asks for, in the room it offers: on one line, the room changes nothing.
    const QSize around = aroundText();
    const int room = (minimumWidth() > 0 ? minimumWidth() : 2000) - around.width();
    const QSize text =
        fontMetrics().boundingRect(0, 0, room, 2000, textFlags(), this->text()).size();
    return (text + around).expandedTo(minimumSize());
}

bool PlainLabel::breaksLines() const {
    return std::ranges::any_of(text(), [](QChar c) {
        return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

QSize PlainLabel::minimumSizeHint() const {
    QSize size;
    if (!measuresItself()) {
        size = QLabel::minimumSizeHint();
    } else if (breaksLines()) {
        size = sizeHint(); // as tall as all its lines, as QLabel's
    } else {
        ensurePolished();
        // One line of the font is as tall as one line of any text in it.
        const int lineHeight =
            fontMetrics().boundingRect(0, 0, 2000, 2000, textFlags(), QStringLiteral("x")).height();
        size.setHeight(std::max(lineHeight + aroundText().height(), minimumHeight()));
    }
    if (m_elides && !text().isEmpty()) {
        const QMargins around = contentsMargins();
        size.setWidth(fontMetrics().horizontalAdvance(QChar(0x2026)) + around.left() +
                      around.right() + 2 * margin());
    }
    return size;
}

void PlainLabel::paintEvent(QPaintEvent* event) {
    const QRect room = textRoom();
    if (!m_elides || fontMetrics().horizontalAdvance(text()) <= room.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}

} // namespace quarry
