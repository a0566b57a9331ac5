#include "app/views/controls/plain_label.h"

#include <QPainter>
#include <QStyle>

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

QSize PlainLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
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
