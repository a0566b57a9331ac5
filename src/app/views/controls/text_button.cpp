#include "app/views/controls/text_button.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/controls/hover_fade.h"
#include "app/views/controls/outside_text.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kSymbolGap = 5;
} // namespace

TextButton::TextButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_hover(new HoverFade(this)) {
    setText(shownText(title));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setTitle(const QString& title) {
    setText(shownText(title)); // a title may carry a range or a name from a document
    relayout();
}

void TextButton::setSymbol(std::optional<std::string> symbol) {
    m_symbol = std::move(symbol);
    relayout();
}

void TextButton::setProminent(bool prominent) {
    m_prominent = prominent;
    relayout();
}

void TextButton::setDestructive(bool destructive) {
    m_destructive = destructive;
    relayout();
}

void TextButton::setCompact(bool compact) {
    m_compact = compact;
    relayout();
}

void TextButton::setTitleElides(bool elides) {
    m_titleElides = elides;
    setSizePolicy(elides ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    relayout();
}

void TextButton::relayout() {
    updateGeometry();
    update();
}

QFont TextButton::titleFont() const {
    const bool emphasised = m_prominent || m_destructive;
    return uiFont(m_compact ? 11 : 11.5, emphasised ? QFont::DemiBold : QFont::Medium);
}

qreal TextButton::symbolSize() const {
    return m_compact ? 10.5 : 11;
}

QMargins TextButton::padding() const {
    return m_compact ? QMargins(8, 4, 8, 4) : QMargins(11, 5, 11, 5);
}

QSize TextButton::sizeFor(qreal titleWidth) const {
    qreal width = titleWidth;
    qreal height = QFontMetricsF(titleFont()).height();
    if (m_symbol) {
        const QSizeF box = symbolBox(symbolSize());
        width += box.width() + kSymbolGap;
        height = std::max(height, box.height());
    }
    const QMargins pad = padding();
    return {int(std::ceil(width)) + pad.left() + pad.right(),
            int(std::ceil(height)) + pad.top() + pad.bottom()};
}

qreal TextButton::titleAdvance(const QString& title) const {
    const QFont font = titleFont();
    if (!m_measured || m_measured->title != title || m_measured->font != font) {
        m_measured = Measured{title, font, QFontMetricsF(font).horizontalAdvance(title)};
    }
    return m_measured->advance;
}

QSize TextButton::sizeHint() const {
    return sizeFor(titleAdvance(text()));
}

QSize TextButton::minimumSizeHint() const {
    if (m_titleElides && !text().isEmpty()) {
        return sizeFor(QFontMetricsF(titleFont()).horizontalAdvance(QStringLiteral("\u2026")));
    }
    return sizeHint();
}

void TextButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hover->setHovering(true);
}

void TextButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hover->setHovering(false);
}

void TextButton::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool disabled = !isEnabled();
    const bool filled = m_prominent || m_destructive;

    QColor fill;
    if (filled) {
        const QColor base = toQColor(m_prominent ? Theme::accent : Theme::danger);
        fill = withOpacity(base, disabled ? 0.35 : m_hover->blend(1.0, 0.9));
    } else {
        fill = whiteAt(disabled ? 0.02 : m_hover->blend(0.07, 0.11));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);

    QColor content = toQColor(Theme::text);
    if (disabled) {
        content = toQColor(Theme::textFaint);
    } else if (filled) {
        content = toQColor(Theme::background);
    }

    // The content keeps its natural width and stands centred in whatever rectangle it gets.
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const QSizeF box = m_symbol ? symbolBox(symbolSize()) : QSizeF(0, 0);
    const qreal symbolWidth = m_symbol ? box.width() + kSymbolGap : 0;
    QString title = text();
    if (m_titleElides && width() < sizeHint().width()) {
        const QMargins pad = padding();
        const qreal room = width() - pad.left() - pad.right() - symbolWidth;
        title = metrics.elidedText(title, Qt::ElideRight, std::max(0.0, room));
    }
    const qreal titleWidth = titleAdvance(title);
    const qreal contentWidth = titleWidth + symbolWidth;
    qreal x = (width() - contentWidth) / 2;
    const qreal centreY = height() / 2.0;
    // Glyphs may reach a little past their advance; a margin keeps their edges.
    const qreal contentHeight = std::max(box.height(), metrics.height());
    const QRectF contentBox(x, centreY - contentHeight / 2, contentWidth, contentHeight);
    if (!event->rect().intersects(contentBox.adjusted(-4, -4, 4, 4).toAlignedRect())) {
        return;
    }
    if (m_symbol) {
        drawSymbol(painter, QRectF(QPointF(x, centreY - box.height() / 2), box), *m_symbol,
                   symbolSize(), content);
        x += box.width() + kSymbolGap;
    }
    painter.setFont(font);
    painter.setPen(content);
    const QRectF titleRect(x, centreY - metrics.height() / 2, titleWidth + 1, metrics.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

} // namespace quarry
