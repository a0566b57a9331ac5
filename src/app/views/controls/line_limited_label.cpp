#include "app/views/controls/line_limited_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quarry {

namespace {

QString oneParagraph(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return out;
}

} // namespace

LineLimitedLabel::LineLimitedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFullText(text);
}

void LineLimitedLabel::setFullText(const QString& text) {
    m_fullText = oneParagraph(text);
    forgetHeights();
    refreshShownText();
    updateGeometry();
}

void LineLimitedLabel::setMaxLines(int maxLines) {
    m_maxLines = maxLines;
    forgetHeights();
    refreshShownText();
    updateGeometry();
}

void LineLimitedLabel::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    if (selectable) {
        setCursor(Qt::IBeamCursor);
    } else {
        unsetCursor();
    }
}

QStringList LineLimitedLabel::lines(const QString& text, const QFont& font, int width,
                                    int maxLines) {
    if (text.isEmpty()) {
        return {QString()};
    }
    width = std::max(width, 1);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines > 0 && out.size() == maxLines - 1) {
            // The last line allowed takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart());
            const QString elided = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            out.append(elided);
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

int LineLimitedLabel::horizontalExtra() const {
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * margin();
}

int LineLimitedLabel::verticalExtra() const {
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom() + 2 * margin();
}

int LineLimitedLabel::textHeight(const QString& shown) const {
    if (textInteractionFlags() & Qt::TextSelectableByMouse) {
        // Selectable labels lay their text out as a document without margin.
        QTextDocument document;
        document.setDefaultFont(font());
        document.setDocumentMargin(0);
        document.setPlainText(shown);
        return int(std::ceil(document.size().height()));
    }
    const QFontMetrics metrics(font());
    return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, shown)
        .height();
}

int LineLimitedLabel::heightForWidth(int width) const {
    return linesHeight(width - horizontalExtra()) + verticalExtra();
}

int LineLimitedLabel::linesHeight(int textWidth) const {
    const bool selectable = textInteractionFlags() & Qt::TextSelectableByMouse;
    for (const KnownHeight& known : m_knownHeights) {
        if (known.textWidth == textWidth && known.selectable == selectable) {
            return known.height;
        }
    }
    const int height = textHeight(lines(m_fullText, font(), textWidth, m_maxLines).join(u'\n'));
    m_knownHeights[m_nextKnownHeight] = {textWidth, selectable, height};
    m_nextKnownHeight = (m_nextKnownHeight + 1) % m_knownHeights.size();
    return height;
}

void LineLimitedLabel::forgetHeights() {
    m_knownHeights.fill({});
}

QSize LineLimitedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const int natural = metrics.horizontalAdvance(m_fullText) + 1 + horizontalExtra();
    return {natural, heightForWidth(natural)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    // Any width will do: the text wraps or elides into it.
    return {1, textHeight(QStringLiteral("X")) + verticalExtra()};
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refreshShownText();
}

void LineLimitedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        forgetHeights();
        refreshShownText();
        updateGeometry();
    }
}

void LineLimitedLabel::refreshShownText() {
    const int available = width() > 0 ? width() - horizontalExtra() : sizeHint().width();
    const QString shown = lines(m_fullText, font(), available, m_maxLines).join(u'\n');
    if (shown != text()) {
        setText(shown);
    }
}

} // namespace quarry
