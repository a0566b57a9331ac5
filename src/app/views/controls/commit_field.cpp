#include "app/views/controls/commit_field.h"

#include <QFocusEvent>
#include <QPainter>

#include "app/model/window/theme.h"
#include "app/views/controls/field_palette.h"
#include "app/views/controls/outside_text.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

// QLineEdit keeps 2 px left and right and 1 px above and below its text on its own; these
// margins complete the field's 7 by 4 px padding.
constexpr int kHorizontalMargin = 7 - 2;
constexpr int kVerticalMargin = 4 - 1;
constexpr qreal kRadius = 5;

// Focus changes that leave the field the focus widget of its window: its own context menu, or
// another window coming to the front. They are not the end of an edit.
bool keepsEditing(Qt::FocusReason reason) {
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

} // namespace

CommitField::CommitField(const QString& value, const QString& placeholder, bool monospaced,
                         QWidget* parent)
    : QLineEdit(parent), m_value(value) {
    setFrame(false);
    setFont(uiFont(11.5, QFont::Normal, monospaced ? FontDesign::monospaced : FontDesign::text));
    setTextMargins(kHorizontalMargin, kVerticalMargin, kHorizontalMargin, kVerticalMargin);
    setPlaceholderText(placeholder);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    // The field draws its own rounded background; the style must not paint one.
    setFieldPalette(*this);

    // A child, so that whoever waits for the border can find out when its fade is over.
    m_focusAnimation.setParent(this);
    m_focusAnimation.setObjectName(QStringLiteral("focusFade"));
    m_focusAnimation.setDuration(150);
    m_focusAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_focusAnimation.setStartValue(0.0);
    m_focusAnimation.setEndValue(0.0);
    connect(&m_focusAnimation, &QVariantAnimation::valueChanged, this,
            qOverload<>(&QWidget::update));

    connect(this, &QLineEdit::returnPressed, this, &CommitField::submit);
    showValue();
}

void CommitField::setValue(const QString& value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    if (hasFocus() && holdsUnhandedEdit()) {
        return;
    }
    if (hasFocus() && text() == value) {
        // The text handed over came back as the value: the edit is over, and the cursor and
        // the undo history stay where the user left them.
        m_shown = text();
        m_handed.reset();
        return;
    }
    showValue();
}

void CommitField::reload(const QString& value) {
    m_value = value;
    showValue();
}

void CommitField::selectAllFromStart() {
    // Selected backwards, the cursor ends at the start and the field scrolls there.
    setSelection(int(text().size()), -int(text().size()));
}

void CommitField::showValue() {
    // A value the field cannot hold whole shows only its start, cut as views cut outside text:
    // it cannot be edited whole anyway, and a line of the 32,767 characters the field could
    // hold slows every paint.
    setText(m_value.size() > maxLength() ? shownText(m_value) : m_value);
    m_shown = text();
    m_handed.reset();
    setCursorPosition(0);
}

void CommitField::setPreferredWidth(int width) {
    m_preferredWidth = width;
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    updateGeometry();
}

QSize CommitField::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    if (m_preferredWidth > 0) {
        hint.setWidth(m_preferredWidth);
    }
    return hint;
}

void CommitField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    if (!event->spontaneous()) {
        showValue();
    }
}

void CommitField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    animateFocus(true);
}

void CommitField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (keepsEditing(event->reason())) {
        return;
    }
    animateFocus(false);
    setCursorPosition(0);
    if (edited() && text() != m_value) {
        handOver(text());
    }
}

void CommitField::commit() {
    // Only a text the user changed: a field that merely holds the focus shows no edit.
    if (isModified() && edited() && text() != m_value) {
        setModified(false);
        handOver(text());
    }
}

void CommitField::handOver(const QString& text) {
    // Recorded first: the owner may answer with a new value at once, which the handed text must
    // not hold back.
    if (edited()) {
        m_handed = this->text();
    }
    emit committed(text);
}

void CommitField::submit() {
    const QString typed = enteredText();
    setCursorPosition(0);
    handOver(typed);
    emit submitted(typed);
}

void CommitField::animateFocus(bool focused) {
    const qreal target = focused ? 1.0 : 0.0;
    const qreal from = m_focusAnimation.state() == QAbstractAnimation::Running
                           ? m_focusAnimation.currentValue().toReal()
                           : m_focusAnimation.endValue().toReal();
    if (from == target) {
        // Focus lost before the fade in made any progress: the fade must not go on to the end.
        m_focusAnimation.stop();
        m_focusAnimation.setEndValue(target);
        update();
        return;
    }
    m_focusAnimation.stop();
    m_focusAnimation.setStartValue(from);
    m_focusAnimation.setEndValue(target);
    m_focusAnimation.start();
}

void CommitField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal focus = m_focusAnimation.state() == QAbstractAnimation::Running
                                ? m_focusAnimation.currentValue().toReal()
                                : m_focusAnimation.endValue().toReal();
        const QColor rest = whiteAt(0.08);
        const QColor focused = toQColor(Theme::accent, 0.6);
        const QColor border =
            QColor::fromRgbF(float(rest.redF() + (focused.redF() - rest.redF()) * focus),
                             float(rest.greenF() + (focused.greenF() - rest.greenF()) * focus),
                             float(rest.blueF() + (focused.blueF() - rest.blueF()) * focus),
                             float(rest.alphaF() + (focused.alphaF() - rest.alphaF()) * focus));
        // A 1 px border inside the edge: the stroke runs half a pixel in.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(border, 1));
        painter.setBrush(whiteAt(0.05));
        painter.drawRoundedRect(shape, kRadius - 0.5, kRadius - 0.5);
    }
    QLineEdit::paintEvent(event);
}

} // namespace quarry
