#include "app/views/chrome/search_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/chrome/symbol_button.h"
#include "app/views/controls/field_palette.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr int kWidth = 200;
constexpr qreal kSymbolSize = 11;
constexpr qreal kRadius = 5;
constexpr int kPaddingX = 7;
constexpr int kPaddingY = 4;
constexpr int kSpacing = 5;
} // namespace

SearchField::SearchField(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)),
      m_clear(new SymbolButton("xmark.circle.fill", kSymbolSize, toQColor(Theme::textDim), this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const int symbolWidth = int(std::ceil(symbolBox(kSymbolSize).width()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingX + symbolWidth + kSpacing, kPaddingY, kPaddingX, kPaddingY);
    row->setSpacing(kSpacing);

    m_edit->setFrame(false);
    m_edit->setFont(uiFont(11.5));
    m_edit->setTextMargins(0, 0, 0, 0);
    setFieldPalette(*m_edit);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);
    m_clear->hide();

    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        showClearButtonForText();
        emit textEdited(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_edit->clear();
        showClearButtonForText();
        emit textEdited(QString());
    });
}

void SearchField::setText(const QString& text) {
    if (m_edit->text() != text) {
        m_edit->setText(text);
    }
    showClearButtonForText();
}

QSize SearchField::sizeHint() const {
    return {kWidth, QWidget::sizeHint().height()};
}

QString SearchField::text() const {
    return m_edit->text();
}

void SearchField::setPlaceholder(const QString& text) {
    m_edit->setPlaceholderText(text);
}

void SearchField::takeFocus() {
    m_edit->setFocus(Qt::ShortcutFocusReason);
    setFocused(true);
}

void SearchField::showClearButtonForText() {
    m_clear->setVisible(!m_edit->text().isEmpty());
}

void SearchField::setFocused(bool focused) {
    if (m_focused != focused) {
        m_focused = focused;
        update();
    }
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setFocused(true);
            break;
        case QEvent::FocusOut:
            setFocused(false);
            break;
        case QEvent::ShortcutOverride:
            // The field's own Escape comes before the window's.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                m_edit->clear();
                showClearButtonForText();
                emit textEdited(QString());
                m_edit->clearFocus();
                setFocused(false);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchField::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    takeFocus();
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.05));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    const QColor stroke = m_focused ? toQColor(Theme::accent, 0.6) : whiteAt(0.08);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5,
                            kRadius - 0.5);

    const QSizeF box = symbolBox(kSymbolSize);
    drawSymbol(painter, QRectF(QPointF(kPaddingX, (height() - box.height()) / 2), box),
               "magnifyingglass", kSymbolSize,
               toQColor(m_focused ? Theme::accent : Theme::textDim));
}

} // namespace quarry
